# SPDX-License-Identifier: MIT
# The resource script reader's fuzz target; included from fuzz/CMakeLists.txt.
add_executable(fuzz_resmith_script "${CMAKE_CURRENT_LIST_DIR}/resmith_script_fuzz.cpp")
target_compile_options(fuzz_resmith_script PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_resmith_script PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_resmith_script PRIVATE hbresmith)
