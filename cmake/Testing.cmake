# How tests, fuzz targets and benchmarks are declared.

find_package(GTest REQUIRED)

set(QUENDAL_LUA_MODULE_DIR ${PROJECT_BINARY_DIR}/lua)
set(QUENDAL_TEST_ENVIRONMENT
    "LUA_PATH=${PROJECT_SOURCE_DIR}/tests/support/?.lua"
    "LUA_CPATH=${QUENDAL_LUA_MODULE_DIR}/?.so"
    "QFHOST=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/qfhost"
    "PYTHONDONTWRITEBYTECODE=1"
    "ASAN_OPTIONS=allocator_may_return_null=1"
    "UBSAN_OPTIONS=print_stacktrace=1"
    "TSAN_OPTIONS=halt_on_error=1:allocator_may_return_null=1:atexit_sleep_ms=0:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp")

# quendal_test(NAME command...)
#
# Runs the command in the current source folder; the test is named after that folder and NAME. Exit code 77 means that
# the machine lacks something which the test needs.
function(quendal_test name)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${folder}/${name} COMMAND ${ARGN} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${folder}/${name} PROPERTIES
        ENVIRONMENT "${QUENDAL_TEST_ENVIRONMENT}" TIMEOUT 300 SKIP_RETURN_CODE 77)
endfunction()

# quendal_native_tests(USES target... [UNDER command...])
#
# One GoogleTest program of the current folder's *_test.cpp files; CTest runs each file as its own process. UNDER is as
# for quendal_lua_tests.
function(quendal_native_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "USES;UNDER")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER ${folder}_tests program)
    file(GLOB sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *_test.cpp)
    add_executable(${program} ${sources})
    target_link_libraries(${program} PRIVATE qf_test_main ${arg_USES})
    foreach(source ${sources})
        quendal_test(${source} ${arg_UNDER} $<TARGET_FILE:${program}> ${source})
    endforeach()
endfunction()

# quendal_lua_tests([FILES file...] [UNDER command...])
#
# Runs each file (by default the current folder's *_test.lua) through `qfhost --test`. UNDER names a command that sets
# the scene, a server or a namespace, and then runs the rest of its arguments.
function(quendal_lua_tests)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "FILES;UNDER")
    if(NOT arg_FILES)
        file(GLOB arg_FILES RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *_test.lua)
    endif()
    foreach(file ${arg_FILES})
        quendal_test(${file} ${arg_UNDER} $<TARGET_FILE:qfhost> --test ${file})
    endforeach()
endfunction()

# quendal_main_thread_tests(file...)
#
# Runs each file, whose tests go through tests/support/MainThreadTests.lua, in the main universe.
function(quendal_main_thread_tests)
    foreach(file ${ARGN})
        quendal_test(${file} $<TARGET_FILE:qfhost> --main ${file})
    endforeach()
endfunction()

# quendal_lua_module(NAME source... [USES target...])
#
# A native module that Lua tests and benchmarks can `require`. It reaches the library through its exports only.
function(quendal_lua_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
    add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE QuendalFoundation ${arg_USES})
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${QUENDAL_LUA_MODULE_DIR})
endfunction()

# quendal_fuzzer(NAME USES target...)
#
# The libFuzzer program of NAME_fuzzer.cpp, and a test that replays seeds/NAME/. Built by the `fuzz` preset alone.
function(quendal_fuzzer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
    add_executable(${name}_fuzzer ${name}_fuzzer.cpp)
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name}_fuzzer PRIVATE ${arg_USES})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name}_fuzzer)
    quendal_test(${name} ${name}_fuzzer -runs=0 seeds/${name})
endfunction()

# quendal_bench(AREA COMMAND command... [COMMAND command...] [DEPENDS target...])
#
# What `scripts/bench AREA` builds and runs, in the current source folder.
function(quendal_bench area)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS")
    add_custom_target(bench_${area} ${arg_UNPARSED_ARGUMENTS}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} USES_TERMINAL VERBATIM)
    add_dependencies(bench_${area} BenchProbes ${arg_DEPENDS})
endfunction()
