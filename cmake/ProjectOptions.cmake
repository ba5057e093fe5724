# SPDX-License-Identifier: MIT
# Warnings and the sanitizer switch; nothing else is set globally.

option(HB_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(HB_WERROR "Treat warnings as errors" OFF)

add_library(hb_warnings INTERFACE)
target_compile_options(hb_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wimplicit-fallthrough $<$<BOOL:${HB_WERROR}>:-Werror>)

if(HB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A compiler cache where there is one (the set-up scripts install it); the build never
# needs it.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# A project library: warnings on, sources relative to its folder. Symbols are hidden: only
# what is marked HBCTL_EXPORT leaves the shared library that takes these in.
function(hb_library name kind)
  add_library(${name} ${kind} ${ARGN})
  add_library(hb::${name} ALIAS ${name})
  target_link_libraries(${name} PRIVATE hb_warnings)
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A GoogleTest program registered with CTest; GUI tests need no display.
# ENV items (KEY=VALUE) are set by the test program itself before anything starts;
# the defaults (offscreen platform, silent audio) are in the test main. CORE programs link
# no widgets (their main has no QApplication).
function(hb_test name)
  cmake_parse_arguments(T "CORE" "" "SOURCES;LIBS;ENV;DEFINES;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
  if(T_CORE)
    target_link_libraries(${name} PRIVATE ${T_LIBS} hb_core_test_main hb_warnings)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} hb_test_main hb_warnings)
  endif()
  target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  if(T_ENV)
    list(JOIN T_ENV "|" env)
    target_compile_definitions(${name} PRIVATE "HB_TEST_ENV=\"${env}\"")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${T_PROPERTIES})
endfunction()
