# SPDX-License-Identifier: MIT
# What `cmake --install` puts under the prefix: the shared library with its SONAME links and
# its speech helper, the public headers in include/hbctl/, a CMake package (find_package(hbctl)
# gives hbctl::hbctl), a pkg-config file, the resource maker and the Qt Designer plugin.
# Each file belongs to a component, and each component becomes one Debian package
# (cmake/packaging.cmake): hbctl_Runtime, hbctl_Development, hbctl_Tools, hbctl_Designer,
# hbctl_Translations and hbctl_Reference.
include(CMakePackageConfigHelpers)

# Shared objects are not programs (Debian's rule, which lintian checks).
set(hb_shared_object_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(hbctl_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/hbctl")

install(TARGETS hbctl
  EXPORT hbctlTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT hbctl_Runtime
          NAMELINK_COMPONENT hbctl_Development
          PERMISSIONS ${hb_shared_object_permissions})

# The speech helper, where the library looks for it (libexec/hbctl beside its libdir).
install(TARGETS hbspeechd
  RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/hbctl" COMPONENT hbctl_Runtime)
# The listening helper beside it, when pocketsphinx was there to build it.
if(TARGET hblistend)
  install(TARGETS hblistend
    RUNTIME DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/hbctl" COMPONENT hbctl_Runtime)
endif()

get_target_property(hbctl_headers hbctl HB_PUBLIC_HEADERS)
get_target_property(hbctl_header_names hbctl HB_PUBLIC_HEADER_NAMES)
foreach(header name IN ZIP_LISTS hbctl_headers hbctl_header_names)
  install(FILES "${header}"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/hbctl"
    RENAME "${name}"
    COMPONENT hbctl_Development)
endforeach()
# A host loads them with QTranslator::load(locale, "hbctl", "_", <prefix>/share/hbctl/translations).
get_target_property(hbctl_translations hbctl HB_TRANSLATIONS)
install(FILES ${hbctl_translations}
  DESTINATION "${CMAKE_INSTALL_DATADIR}/hbctl/translations"
  COMPONENT hbctl_Translations)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/licenses/hbctl"
  COMPONENT hbctl_Runtime)

# Qt Designer finds plugins in <Qt's plugin folder>/designer; the same layout under any
# prefix (QT_PLUGIN_PATH=<prefix>/<that folder> points Designer at it).
install(TARGETS hbctl_designer
  LIBRARY DESTINATION "${HB_DESIGNER_PLUGIN_INSTALL_DIR}" COMPONENT hbctl_Designer
          PERMISSIONS ${hb_shared_object_permissions})

write_basic_package_version_file("${PROJECT_BINARY_DIR}/hbctlConfigVersion.cmake"
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_SOURCE_DIR}/cmake/install-config.cmake"
  DESTINATION "${hbctl_cmake_dir}"
  RENAME hbctlConfig.cmake
  COMPONENT hbctl_Development)
# Where the translations lie, relative to the package files, so any prefix works.
file(RELATIVE_PATH hbctl_cmake_to_translations "/root/${hbctl_cmake_dir}" "/root/${CMAKE_INSTALL_DATADIR}/hbctl/translations")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/hbctlTranslations.cmake" @ONLY
  CONTENT "get_filename_component(hbctl_TRANSLATIONS_DIR \"\${CMAKE_CURRENT_LIST_DIR}/@hbctl_cmake_to_translations@\" ABSOLUTE)\n")
install(FILES "${PROJECT_BINARY_DIR}/hbctlTranslations.cmake"
  DESTINATION "${hbctl_cmake_dir}"
  COMPONENT hbctl_Development)
install(FILES "${PROJECT_BINARY_DIR}/hbctlConfigVersion.cmake"
  DESTINATION "${hbctl_cmake_dir}"
  COMPONENT hbctl_Development)
install(EXPORT hbctlTargets
  NAMESPACE hbctl::
  DESTINATION "${hbctl_cmake_dir}"
  COMPONENT hbctl_Development)
# A project without a compiler has no library architecture, so CMake does not look in the
# multiarch folder for it; a config in share/ passes such a project on to the real one.
if(NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(hbctl_forward_dir "${CMAKE_INSTALL_DATADIR}/cmake/hbctl")
  file(RELATIVE_PATH hbctl_forward_to_config "/root/${hbctl_forward_dir}" "/root/${hbctl_cmake_dir}")
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/forward/hbctlConfig.cmake" @ONLY
    CONTENT "# SPDX-License-Identifier: MIT\ninclude(\"\${CMAKE_CURRENT_LIST_DIR}/@hbctl_forward_to_config@/hbctlConfig.cmake\")\n")
  install(FILES "${PROJECT_BINARY_DIR}/forward/hbctlConfig.cmake" "${PROJECT_BINARY_DIR}/hbctlConfigVersion.cmake"
    DESTINATION "${hbctl_forward_dir}"
    COMPONENT hbctl_Development)
endif()

# pkg-config: paths relative to the .pc file, so the package may be installed under any
# prefix, also one given only to `cmake --install --prefix`.
set(hbctl_pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH hbctl_pc_to_prefix "/root/${hbctl_pc_dir}" "/root")
string(REGEX REPLACE "/$" "" hbctl_pc_to_prefix "${hbctl_pc_to_prefix}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/hbctl.pc.in" "${PROJECT_BINARY_DIR}/hbctl.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/hbctl.pc"
  DESTINATION "${hbctl_pc_dir}"
  COMPONENT hbctl_Development)

# --- Character authoring tools ------------------------------------------------------------
# Resmith and the previewer hbview, exported as hbctl::Resmith and hbctl::hbview, and the
# CMake function hbctl_add_character that builds a character with them. Their CMake files
# come with them, so the package of the headers does not need the tools.
install(TARGETS resmith hbview
  EXPORT hbctlToolsTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT hbctl_Tools)
install(EXPORT hbctlToolsTargets
  NAMESPACE hbctl::
  DESTINATION "${hbctl_cmake_dir}"
  COMPONENT hbctl_Tools)
install(FILES "${PROJECT_SOURCE_DIR}/cmake/hbctl-character.cmake"
  DESTINATION "${hbctl_cmake_dir}"
  COMPONENT hbctl_Tools)
