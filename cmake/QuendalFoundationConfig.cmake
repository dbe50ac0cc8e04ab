# find_package(QuendalFoundation) gives the targets Quendal::QuendalFoundation, Quendal::HxKernel and Quendal::qfhost,
# and the function quendal_lua_resources.

include(CMakeFindDependencyMacro)
find_dependency(PkgConfig)
pkg_check_modules(Lua REQUIRED IMPORTED_TARGET lua5.1-c++)

include(${CMAKE_CURRENT_LIST_DIR}/QuendalFoundationTargets.cmake)
set(QUENDAL_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../../../include)
include(${CMAKE_CURRENT_LIST_DIR}/LuaResources.cmake)
