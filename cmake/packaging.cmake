# SPDX-License-Identifier: MIT
# Debian packages of the library, made by CPack from the build tree (scripts/package):
# one package per install component, with the dependencies dpkg-shlibdeps finds for the
# binaries, a shlibs file for the library, and in each package's doc folder the copyright
# and changelog that Debian asks for. CPack rather than a debian/ folder: the packages are
# made from the tree that was built and tested, without building everything a second time.
#
#   cmake --build build --target package     (or: cd build && cpack)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hbctl)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Velmora Hintbox authors")
# Each package's description brings its own first line; CPack puts the project-wide summary
# above it unless that is CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(HB_PACKAGE_MAINTAINER "The Velmora Hintbox authors <maintainers@velmora-hintbox.invalid>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${HB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Dependencies on other packages' libraries, found by dpkg-shlibdeps; on our own library it
# finds the file in the build tree and the packages below say which package that is.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/controls")
# (CPack notes that the Designer plugin, having no SONAME, gets no shlibs entry: rightly.)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The doc files below are added only when CPack installs.
set(CPACK_CUSTOM_INSTALL_VARIABLES "HB_DEBIAN_PACKAGE=ON")

# The copyright file (Debian's machine-readable format, with the licence's text) and the
# changelog of a native package, dated by SOURCE_DATE_EPOCH when it is set.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" hb_license)
string(REGEX REPLACE "\n+$" "" hb_license "${hb_license}")
string(REGEX REPLACE "\n\n" "\n.\n" hb_license "${hb_license}")
string(REGEX REPLACE "\n" "\n " hb_license "${hb_license}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" hb_copyright_line "${hb_license}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/debian/copyright" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: hbctl
Upstream-Contact: @HB_PACKAGE_MAINTAINER@

Files: *
Copyright: ${CMAKE_MATCH_1}
License: Expat
 @hb_license@
")
string(TIMESTAMP hb_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/debian/changelog" @ONLY CONTENT
"hbctl (@PROJECT_VERSION@) unstable; urgency=medium

  * Version @PROJECT_VERSION@ of the Velmora Hintbox controls and tools.

 -- @HB_PACKAGE_MAINTAINER@  @hb_changelog_date@
")

# The loader's cache is updated once, after all packages with libraries are in.
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/debian/triggers" CONTENT "activate-noawait ldconfig\n")

get_cmake_property(hb_install_components COMPONENTS)
set(hb_packaged_components "")

# One package. COMPONENT: the install component; NAME: the package; DEPENDS: components it
# needs at the same version; PACKAGE_DEPENDS, RECOMMENDS, SUGGESTS: other packages;
# SUMMARY and DESCRIPTION: the description's first line and its paragraph. A component that
# has no install rules (yet) makes no package.
function(hb_deb_package)
  cmake_parse_arguments(P "ARCH_ALL" "COMPONENT;NAME;SECTION;SUMMARY;DESCRIPTION;CONTROL_EXTRA"
                        "DEPENDS;PACKAGE_DEPENDS;RECOMMENDS;SUGGESTS" ${ARGN})
  if(NOT P_COMPONENT IN_LIST hb_install_components)
    return()
  endif()
  string(TOUPPER "${P_COMPONENT}" c)
  set(CPACK_DEBIAN_${c}_PACKAGE_NAME "${P_NAME}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_PACKAGE_SECTION "${P_SECTION}" PARENT_SCOPE)
  set(CPACK_DEBIAN_${c}_DESCRIPTION "${P_SUMMARY}\n${P_DESCRIPTION}" PARENT_SCOPE)
  set(CPACK_COMPONENT_${c}_DEPENDS ${P_DEPENDS} PARENT_SCOPE)
  list(JOIN P_PACKAGE_DEPENDS ", " depends)
  set(CPACK_DEBIAN_${c}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
  list(JOIN P_RECOMMENDS ", " recommends)
  set(CPACK_DEBIAN_${c}_PACKAGE_RECOMMENDS "${recommends}" PARENT_SCOPE)
  list(JOIN P_SUGGESTS ", " suggests)
  set(CPACK_DEBIAN_${c}_PACKAGE_SUGGESTS "${suggests}" PARENT_SCOPE)
  if(P_ARCH_ALL)
    set(CPACK_DEBIAN_${c}_PACKAGE_ARCHITECTURE all PARENT_SCOPE)
    set(CPACK_DEBIAN_${c}_PACKAGE_SHLIBDEPS OFF PARENT_SCOPE)
  endif()
  if(P_CONTROL_EXTRA)
    set(CPACK_DEBIAN_${c}_PACKAGE_CONTROL_EXTRA "${P_CONTROL_EXTRA}" PARENT_SCOPE)
  endif()
  install(CODE "set(HB_DEB_NAME \"${P_NAME}\")
    set(HB_DEB_FILES \"${PROJECT_BINARY_DIR}/debian\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/debian-files.cmake\")"
    COMPONENT ${P_COMPONENT})
  set(hb_packaged_components ${hb_packaged_components} ${P_COMPONENT} PARENT_SCOPE)
endfunction()

set(hb_about "Velmora Hintbox gives Qt 6 desktop programs an animated on-screen
assistant: a small floating character window that plays frame animations
with sounds and speaks through shaped speech bubbles.")

hb_deb_package(COMPONENT hbctl_Runtime NAME libhbctl1 SECTION libs
  SUMMARY "animated assistant controls for Qt 6 - library"
  DESCRIPTION "${hb_about}\n.\nThis package holds the shared library with the controls
HelpAssistent, HelpBubble, HelpButton and HelpLabel, and its speech helper."
  CONTROL_EXTRA "${PROJECT_BINARY_DIR}/debian/triggers"
  RECOMMENDS hbctl-l10n
  SUGGESTS libhbctl-doc hbctl-tools)
hb_deb_package(COMPONENT hbctl_Development NAME libhbctl-dev SECTION libdevel
  SUMMARY "animated assistant controls for Qt 6 - development files"
  DESCRIPTION "${hb_about}\n.\nThis package holds the headers, the CMake package
(find_package(hbctl)) and the pkg-config file."
  DEPENDS hbctl_Runtime
  PACKAGE_DEPENDS qt6-base-dev
  SUGGESTS libhbctl-doc hbctl-tools)
hb_deb_package(COMPONENT hbctl_Tools NAME hbctl-tools SECTION devel
  SUMMARY "animated assistant controls for Qt 6 - character tools"
  DESCRIPTION "${hb_about}\n.\nThis package holds the resource maker Resmith, which builds a
character's animation resource file from a script, the previewer hbview,
and the CMake function hbctl_add_character
(find_package(hbctl COMPONENTS Tools)).")
hb_deb_package(COMPONENT hbctl_Designer NAME hbctl-designer-plugin SECTION devel
  SUMMARY "animated assistant controls for Qt 6 - Qt Designer plugin"
  DESCRIPTION "${hb_about}\n.\nThis package holds the Qt Designer plugin that places the four
controls on forms."
  DEPENDS hbctl_Runtime
  RECOMMENDS qt6-tools-dev-tools)
hb_deb_package(COMPONENT hbctl_Translations NAME hbctl-l10n SECTION localization ARCH_ALL
  SUMMARY "animated assistant controls for Qt 6 - translations"
  DESCRIPTION "${hb_about}\n.\nThis package holds the German and Arabic translations of the
controls' built-in texts.")
hb_deb_package(COMPONENT hbctl_Reference NAME libhbctl-doc SECTION doc ARCH_ALL
  SUMMARY "animated assistant controls for Qt 6 - API reference"
  DESCRIPTION "${hb_about}\n.\nThis package holds the reference of the library's API as HTML and
as a Qt help file for Qt Assistant and Qt Creator.")
# The module is built for the system's Python and PyQt6, which it imports.
hb_deb_package(COMPONENT hbctl_Python NAME python3-hbctl SECTION python
  SUMMARY "animated assistant controls for Qt 6 - Python module"
  DESCRIPTION "${hb_about}\n.\nThis package holds the Python 3 module hbctl, for PyQt6 programs."
  DEPENDS hbctl_Runtime
  PACKAGE_DEPENDS python3 python3-pyqt6)
# The QML module; its bubbles import QtQuick at run time, and it speaks through the speech
# helper of the runtime package.
hb_deb_package(COMPONENT hbctl_Qml NAME qml6-module-velmorahintbox SECTION libs
  SUMMARY "animated assistant controls for Qt 6 - QML module"
  DESCRIPTION "${hb_about}\n.\nThis package holds the QML module VelmoraHintbox for Qt Quick programs."
  DEPENDS hbctl_Runtime
  PACKAGE_DEPENDS qml6-module-qtquick)

set(CPACK_COMPONENTS_ALL ${hb_packaged_components})
include(CPack)
