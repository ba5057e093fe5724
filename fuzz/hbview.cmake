# SPDX-License-Identifier: MIT
# The previewer's check of a resource file; included from fuzz/CMakeLists.txt.
add_executable(fuzz_hbview_check "${CMAKE_CURRENT_LIST_DIR}/hbview_check_fuzz.cpp")
target_compile_options(fuzz_hbview_check PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_hbview_check PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_hbview_check PRIVATE hbviewcore)
target_include_directories(fuzz_hbview_check PRIVATE "${PROJECT_SOURCE_DIR}")
