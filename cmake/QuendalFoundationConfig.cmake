# find_package(QuendalFoundation) gives the targets Quendal::QuendalFoundation, Quendal::HxKernel and Quendal::qfhost,
# the function quendal_lua_resources, and QUENDAL_TOOLKIT_DIR: the folder of the Lua modules that the library calls,
# for a host to pass to HxLua_setModuleFolders.

include(CMakeFindDependencyMacro)
find_dependency(PkgConfig)
pkg_check_modules(Lua REQUIRED IMPORTED_TARGET lua5.1-c++)

include(${CMAKE_CURRENT_LIST_DIR}/QuendalFoundationTargets.cmake)
set(QUENDAL_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/../../../include)
get_filename_component(QUENDAL_TOOLKIT_DIR ${CMAKE_CURRENT_LIST_DIR}/../../../share/quendal/toolkit ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/LuaResources.cmake)
