# find_package(hbctl) : the imported target hbctl::hbctl, which brings Qt6::Widgets.
include(CMakeFindDependencyMacro)
find_dependency(Qt6 6.4 COMPONENTS Widgets)

include("${CMAKE_CURRENT_LIST_DIR}/hbctlTargets.cmake")
