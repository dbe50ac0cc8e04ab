find_program(LUAC luac5.1 REQUIRED)

# quendal_lua_resources(TARGET file...)
#
# Builds the Lua files, compiled and stripped, into the shared library TARGET. Once that library is registered as a
# namespace, `require "Name"` finds the chunk of Name.lua.
function(quendal_lua_resources target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
    file(MAKE_DIRECTORY ${folder})
    set(chunks)
    foreach(file ${ARGN})
        cmake_path(ABSOLUTE_PATH file)
        cmake_path(GET file FILENAME name)
        add_custom_command(OUTPUT ${folder}/${name} COMMAND ${LUAC} -s -o ${folder}/${name} ${file}
            DEPENDS ${file} VERBATIM)
        list(APPEND chunks ${folder}/${name})
    endforeach()

    set(generator ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteResourceTable.cmake)
    add_custom_command(OUTPUT ${folder}/table.c
        COMMAND ${CMAKE_COMMAND} "-DCHUNKS=${chunks}" -DOUTPUT=${folder}/table.c -P ${generator}
        DEPENDS ${chunks} ${generator} VERBATIM)
    target_sources(${target} PRIVATE ${folder}/table.c)
    target_include_directories(${target} PRIVATE ${QUENDAL_INCLUDE_DIR})
endfunction()
