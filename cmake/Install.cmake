# `cmake --install`: the libraries, their headers, qfhost with its toolkit, and the CMake package QuendalFoundation.
# The folders are fixed because the installed files find each other by relative paths.

include(CMakePackageConfigHelpers)

set(package lib/cmake/QuendalFoundation)

set_target_properties(QuendalFoundation PROPERTIES INSTALL_RPATH $ORIGIN)
set_target_properties(qfhost PROPERTIES INSTALL_RPATH $ORIGIN/../lib)
install(TARGETS HxKernel QuendalFoundation qfhost EXPORT QuendalFoundation
    LIBRARY DESTINATION lib RUNTIME DESTINATION bin INCLUDES DESTINATION include)
install(DIRECTORY include/ host/kernel/include/ DESTINATION include)
install(DIRECTORY host/toolkit DESTINATION share/quendal)

install(EXPORT QuendalFoundation NAMESPACE Quendal:: FILE QuendalFoundationTargets.cmake DESTINATION ${package})
write_basic_package_version_file(QuendalFoundationConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/QuendalFoundationConfig.cmake cmake/LuaResources.cmake cmake/WriteResourceTable.cmake
    ${PROJECT_BINARY_DIR}/QuendalFoundationConfigVersion.cmake DESTINATION ${package})
