# SPDX-License-Identifier: MIT
# The API reference, from the comments of the installed headers: HTML, and a Qt help file
# (hbctl.qch) for Qt Assistant and Qt Creator when qhelpgenerator is there. Built with
# everything when Doxygen is installed; installed in share/doc/hbctl.

find_program(HB_DOXYGEN doxygen)
# Qt keeps its tools out of PATH; Debian's qt6-documentation-tools has it in libexec.
find_program(HB_QHELPGENERATOR qhelpgenerator
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" /usr/lib/qt6/libexec /usr/lib/qt6/bin)

set(HB_REFERENCE_DIR "${PROJECT_BINARY_DIR}/reference")
# The headers under the names a host includes, so the reference shows <hbctl/NAME>.
set(HB_REFERENCE_HEADERS_DIR "${HB_REFERENCE_DIR}/include/hbctl")
get_target_property(hb_reference_sources hbctl HB_PUBLIC_HEADERS)
get_target_property(hb_reference_names hbctl HB_PUBLIC_HEADER_NAMES)
set(hb_reference_copies "")
foreach(header name IN ZIP_LISTS hb_reference_sources hb_reference_names)
  # The generated export macros are no API to document.
  if(name STREQUAL "hbctl_export.h")
    continue()
  endif()
  add_custom_command(OUTPUT "${HB_REFERENCE_HEADERS_DIR}/${name}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${header}" "${HB_REFERENCE_HEADERS_DIR}/${name}"
    DEPENDS "${header}" VERBATIM)
  list(APPEND hb_reference_copies "${HB_REFERENCE_HEADERS_DIR}/${name}")
endforeach()
add_custom_target(hbctl_reference_headers DEPENDS ${hb_reference_copies})

if(HB_QHELPGENERATOR)
  set(HB_REFERENCE_QHP YES)
else()
  set(HB_REFERENCE_QHP NO)
endif()
configure_file("${PROJECT_SOURCE_DIR}/docs/reference/Doxyfile.in" "${HB_REFERENCE_DIR}/Doxyfile" @ONLY)

if(HB_DOXYGEN)
  set(hb_reference_outputs "${HB_REFERENCE_DIR}/html/index.html")
  if(HB_REFERENCE_QHP)
    list(APPEND hb_reference_outputs "${HB_REFERENCE_DIR}/hbctl.qch")
  endif()
  add_custom_command(OUTPUT ${hb_reference_outputs}
    # A fresh folder, so pages of removed classes do not linger in the installed reference.
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${HB_REFERENCE_DIR}/html"
    COMMAND "${HB_DOXYGEN}" "${HB_REFERENCE_DIR}/Doxyfile"
    DEPENDS ${hb_reference_copies} "${HB_REFERENCE_DIR}/Doxyfile" "${PROJECT_SOURCE_DIR}/docs/reference/mainpage.md"
    WORKING_DIRECTORY "${HB_REFERENCE_DIR}"
    COMMENT "API reference (Doxygen)" VERBATIM)
  add_custom_target(hbctl_reference ALL DEPENDS ${hb_reference_outputs})

  install(DIRECTORY "${HB_REFERENCE_DIR}/html/"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/hbctl/html"
    COMPONENT hbctl_Reference)
  if(HB_REFERENCE_QHP)
    install(FILES "${HB_REFERENCE_DIR}/hbctl.qch"
      DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/hbctl"
      COMPONENT hbctl_Reference)
  endif()
else()
  message(STATUS "Doxygen not found: no API reference (scripts/common.sh installs it)")
endif()
