# SPDX-License-Identifier: MIT
# Fuzz targets, one function for all of them (see fuzz/CMakeLists.txt for how to add one).
#
#   hb_fuzz_target(<name> SOURCES <files...> [LIBS <targets...>] CORPUS <dirs...>
#                  [MAX_LEN <bytes>] [OPTIONS <libFuzzer flags...>])
#
# With HB_BUILD_FUZZERS (a clang build, made by scripts/fuzz) <name> is a libFuzzer program;
# scripts/fuzz finds it by name and runs it, seeded with the CORPUS folders (the first holds
# its own seeds), with -max_len=MAX_LEN and OPTIONS. In a build with tests, <name>_replay
# runs the target's function once on every file of CORPUS, as CTest's test "<name>_corpus", so
# that each seed and each finding that was added to a corpus stays a regression test (under
# the sanitizers in CI).

set(HB_FUZZ_LIST "${PROJECT_BINARY_DIR}/fuzz-targets.txt")
set_property(GLOBAL PROPERTY HB_FUZZ_TARGETS "")

function(hb_fuzz_target name)
  cmake_parse_arguments(F "" "MAX_LEN" "SOURCES;LIBS;CORPUS;OPTIONS" ${ARGN})
  if(NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "hb_fuzz_target(${name}) needs SOURCES and CORPUS")
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  set(corpora)
  foreach(dir IN LISTS F_CORPUS)
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    if(NOT IS_DIRECTORY "${dir}")
      message(FATAL_ERROR "hb_fuzz_target(${name}): no seed corpus at ${dir}")
    endif()
    list(APPEND corpora "${dir}")
  endforeach()

  if(HB_BUILD_FUZZERS)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(program ${name})
    list(JOIN F_OPTIONS " " options)
    list(JOIN corpora " " seeds)
    set_property(GLOBAL APPEND PROPERTY HB_FUZZ_TARGETS "${name}|${seeds}|${F_MAX_LEN}|${options}")
  else()
    set(program ${name}_replay)
    add_executable(${program} ${F_SOURCES} "${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp")
    add_test(NAME ${name}_corpus COMMAND ${program} ${corpora})
    set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 600 LABELS fuzz)
  endif()
  target_link_libraries(${program} PRIVATE ${F_LIBS} hb_warnings)
  target_include_directories(${program} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# scripts/fuzz reads the targets from this list: name|corpus folders|max_len|options per line.
function(hb_write_fuzz_list)
  get_property(targets GLOBAL PROPERTY HB_FUZZ_TARGETS)
  list(JOIN targets "\n" text)
  file(WRITE "${HB_FUZZ_LIST}" "${text}\n")
endfunction()
if(HB_BUILD_FUZZERS)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL hb_write_fuzz_list)
endif()
