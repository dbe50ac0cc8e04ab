# libQuendalFoundation.so: every folder of src/, and the built-in Lua chunks.

get_property(folders GLOBAL PROPERTY QUENDAL_FOLDERS)
add_library(QuendalFoundation SHARED)
foreach(folder ${folders})
    # Objects rather than archives, because most exports are not referred to from inside the library.
    target_sources(QuendalFoundation PRIVATE $<TARGET_OBJECTS:${folder}>)
endforeach()
target_link_libraries(QuendalFoundation PUBLIC HxKernel PRIVATE ${folders})
target_include_directories(QuendalFoundation PUBLIC $<BUILD_INTERFACE:${QUENDAL_INCLUDE_DIR}>)

file(GLOB chunks CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/core/resources/*.lua)
quendal_lua_resources(QuendalFoundation ${chunks})

set(exports ${CMAKE_CURRENT_LIST_DIR}/exports.map)
set_target_properties(QuendalFoundation PROPERTIES LINK_DEPENDS ${exports})
# The library's threads outlive any handle to it, so it is never unloaded.
target_link_options(QuendalFoundation PRIVATE LINKER:--version-script=${exports} LINKER:-z,nodelete)
if(NOT QUENDAL_SANITIZE)
    target_link_options(QuendalFoundation PRIVATE LINKER:--no-undefined LINKER:-Bsymbolic-functions)
endif()
