# SPDX-License-Identifier: MIT
# find_package(hbctl) : the imported target hbctl::hbctl, which brings Qt6::Widgets, and the
# character tools below.
#
# The library is for C++ projects: Qt's package needs a C++ compiler. A project that only
# builds characters (project(x NONE)) has none and gets the character tools alone;
# hbctl_LIBRARY_FOUND says which it got. Enable C++ before find_package to get both.
include(CMakeFindDependencyMacro)

# The licence the package is shipped under (SPDX identifier); its text is installed in
# share/licenses/hbctl/LICENSE.
set(hbctl_LICENSE "MIT")

get_property(_hbctl_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
if("CXX" IN_LIST _hbctl_languages)
  find_dependency(Qt6 6.4 COMPONENTS Widgets)
  include("${CMAKE_CURRENT_LIST_DIR}/hbctlTargets.cmake")
  set(hbctl_LIBRARY_FOUND TRUE)
else()
  set(hbctl_LIBRARY_FOUND FALSE)
endif()
unset(_hbctl_languages)

# hbctl_TRANSLATIONS_DIR: the compiled translations of the built-in texts (hbctl_de.qm,
# hbctl_ar.qm), for a host's QTranslator.
include("${CMAKE_CURRENT_LIST_DIR}/hbctlTranslations.cmake")

# --- Character authoring tools ------------------------------------------------------------
# hbctl::Resmith, hbctl::hbview and hbctl_add_character(<target> SCRIPT … OUTPUT …), where
# the tools are installed (a separate Debian package); find_package(hbctl COMPONENTS Tools)
# requires them.
set(hbctl_Tools_FOUND FALSE)
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/hbctlToolsTargets.cmake")
  include("${CMAKE_CURRENT_LIST_DIR}/hbctlToolsTargets.cmake")
  include("${CMAKE_CURRENT_LIST_DIR}/hbctl-character.cmake")
  set(hbctl_Tools_FOUND TRUE)
endif()
foreach(hbctl_component IN LISTS hbctl_FIND_COMPONENTS)
  if(hbctl_FIND_REQUIRED_${hbctl_component} AND NOT hbctl_${hbctl_component}_FOUND)
    set(hbctl_FOUND FALSE)
    set(hbctl_NOT_FOUND_MESSAGE "hbctl's component ${hbctl_component} is not installed")
  endif()
endforeach()
