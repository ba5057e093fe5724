# SPDX-License-Identifier: MIT
# hbctl_add_character: builds an animation resource file (.anr) from a Resmith script at
# build time, in batch mode, and rebuilds it whenever the script or any file it imports
# changes (Resmith writes the list of files it read to a dependency file).
#
#   hbctl_add_character(<target> SCRIPT <script> OUTPUT <file>
#                       [DEPENDS <file-or-target>...]
#                       [WORKING_DIRECTORY <dir>]
#                       [CHECK] [EXCLUDE_FROM_ALL]
#                       [INSTALL_DESTINATION <dir> [COMPONENT <component>]])
#
# The target may also be given as TARGET <target>. SCRIPT is relative to the current
# source folder, OUTPUT to the current binary folder. Resmith runs in WORKING_DIRECTORY
# (default: the folder of OUTPUT), so the script's OpenFile names OUTPUT relative to it;
# an import source not found there is looked for beside the script. DEPENDS lists what
# must exist before the script runs (generated images, their targets); imported files
# need not be listed. CHECK runs `hbview --check` on the result. The output file's path
# is the target's property HBCTL_CHARACTER_FILE. Nothing here needs a compiler: a project
# of characters alone may be project(x NONE).
#
# A build prints only what needs attention: Resmith's diagnostics (SCRIPT:LINE: message),
# and with CHECK the problems hbview finds; a script whose first command is Silent prints
# nothing when it succeeds.

# Run as a script by the build: fails when the resource script did not write the output.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED HBCTL_CHECK_OUTPUT)
  if(NOT EXISTS "${HBCTL_CHECK_OUTPUT}")
    message(FATAL_ERROR "hbctl_add_character: ${HBCTL_CHECK_SCRIPT} ran but did not save "
                        "${HBCTL_CHECK_OUTPUT}: its OpenFile (or SaveAs) must name that file, "
                        "relative to ${HBCTL_CHECK_DIR}, and it must end with SaveFile")
  endif()
  if(HBCTL_CHECK_VIEWER)
    # Quiet: a clean file prints nothing, a broken one its problems, one a line.
    execute_process(COMMAND "${HBCTL_CHECK_VIEWER}" --check --quiet "${HBCTL_CHECK_OUTPUT}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      # A file that failed its check must not look up to date to the next build.
      file(REMOVE "${HBCTL_CHECK_OUTPUT}")
      message(FATAL_ERROR "hbctl_add_character: ${HBCTL_CHECK_OUTPUT} failed hbview --check and is removed")
    endif()
  endif()
  return()
endif()

include_guard(GLOBAL)
cmake_policy(PUSH)
cmake_policy(VERSION 3.20...3.28)

function(hbctl_add_character)
  cmake_parse_arguments(PARSE_ARGV 0 HBC "CHECK;EXCLUDE_FROM_ALL"
    "TARGET;SCRIPT;OUTPUT;WORKING_DIRECTORY;INSTALL_DESTINATION;COMPONENT" "DEPENDS")
  set(target "${HBC_TARGET}")
  if(NOT target AND HBC_UNPARSED_ARGUMENTS)
    list(POP_FRONT HBC_UNPARSED_ARGUMENTS target)
  endif()
  if(NOT target)
    message(FATAL_ERROR "hbctl_add_character: a target name is required")
  endif()
  if(HBC_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "hbctl_add_character(${target}): unknown arguments: ${HBC_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required SCRIPT OUTPUT)
    if(NOT HBC_${required})
      message(FATAL_ERROR "hbctl_add_character(${target}): ${required} is required")
    endif()
  endforeach()
  if(NOT TARGET hbctl::Resmith)
    message(FATAL_ERROR "hbctl_add_character(${target}): hbctl::Resmith is not known; call find_package(hbctl) first")
  endif()
  if(HBC_CHECK AND NOT TARGET hbctl::hbview)
    message(FATAL_ERROR "hbctl_add_character(${target}): CHECK needs hbctl::hbview")
  endif()

  cmake_path(ABSOLUTE_PATH HBC_SCRIPT BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  cmake_path(ABSOLUTE_PATH HBC_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  if(NOT EXISTS "${HBC_SCRIPT}")
    message(FATAL_ERROR "hbctl_add_character(${target}): script ${HBC_SCRIPT} does not exist")
  endif()
  if(HBC_WORKING_DIRECTORY)
    cmake_path(ABSOLUTE_PATH HBC_WORKING_DIRECTORY BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  else()
    cmake_path(GET HBC_OUTPUT PARENT_PATH HBC_WORKING_DIRECTORY)
  endif()
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.anr.d")

  set(viewer "")
  set(tools hbctl::Resmith)
  if(HBC_CHECK)
    set(viewer "$<TARGET_FILE:hbctl::hbview>")
    list(APPEND tools hbctl::hbview)
  endif()
  # The old file goes first: the script's OpenFile would otherwise open and extend it,
  # and a failed run leaves nothing that looks up to date.
  add_custom_command(
    OUTPUT "${HBC_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${HBC_WORKING_DIRECTORY}"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${HBC_OUTPUT}"
    COMMAND hbctl::Resmith --batch --depfile "${depfile}" "${HBC_SCRIPT}"
    COMMAND "${CMAKE_COMMAND}" "-DHBCTL_CHECK_OUTPUT=${HBC_OUTPUT}" "-DHBCTL_CHECK_SCRIPT=${HBC_SCRIPT}"
            "-DHBCTL_CHECK_DIR=${HBC_WORKING_DIRECTORY}" "-DHBCTL_CHECK_VIEWER=${viewer}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    WORKING_DIRECTORY "${HBC_WORKING_DIRECTORY}"
    DEPENDS "${HBC_SCRIPT}" ${HBC_DEPENDS} ${tools}
    DEPFILE "${depfile}"
    COMMENT "Building character ${HBC_OUTPUT} from ${HBC_SCRIPT}"
    VERBATIM)

  set(all ALL)
  if(HBC_EXCLUDE_FROM_ALL)
    set(all "")
  endif()
  add_custom_target(${target} ${all} DEPENDS "${HBC_OUTPUT}")
  set_target_properties(${target} PROPERTIES HBCTL_CHARACTER_FILE "${HBC_OUTPUT}")

  if(HBC_INSTALL_DESTINATION)
    set(component "")
    if(HBC_COMPONENT)
      set(component COMPONENT "${HBC_COMPONENT}")
    endif()
    install(FILES "${HBC_OUTPUT}" DESTINATION "${HBC_INSTALL_DESTINATION}" ${component})
  elseif(HBC_COMPONENT)
    message(FATAL_ERROR "hbctl_add_character(${target}): COMPONENT needs INSTALL_DESTINATION")
  endif()
endfunction()

cmake_policy(POP)
