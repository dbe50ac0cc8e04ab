# quendal_folder(NAME [USES target...] [PRIVATE_USES target...])
#
# Makes the static library qf_NAME of every source file in and below the current folder, but for subfolders with a
# CMakeLists.txt of their own. USES names what the folder's headers need, PRIVATE_USES what only its bodies need. The
# shared library is the sum of all folders.
function(quendal_folder name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PRIVATE_USES")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    file(GLOB inner_lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(inner_list ${inner_lists})
        cmake_path(GET inner_list PARENT_PATH inner)
        file(GLOB_RECURSE inner_sources ${inner}/*.cpp)
        list(REMOVE_ITEM sources ${inner_sources})
    endforeach()
    add_library(qf_${name} STATIC ${sources})
    target_include_directories(qf_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${QUENDAL_INCLUDE_DIR})
    target_link_libraries(qf_${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
    set_property(GLOBAL APPEND PROPERTY QUENDAL_FOLDERS qf_${name})
endfunction()
