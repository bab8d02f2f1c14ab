# Helpers that give every folder the same shape: one static library per folder,
# one GoogleTest executable per module, one benchmark executable per area.

function(ornitrax_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ORNITRAX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# ornitrax_library(NAME SOURCES ... [DEPS ...])
# The include root is src/, so code includes "text/ansi.h", "store/tzdbf.h", ...
function(ornitrax_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    ornitrax_warnings(${name})
endfunction()

# ornitrax_test(NAME SOURCES ... [DEPS ...])
function(ornitrax_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ORNITRAX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    ornitrax_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# ornitrax_benchmark(NAME SOURCES ... [DEPS ...]); not run by the test command.
function(ornitrax_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    ornitrax_warnings(${name})
endfunction()

# ornitrax_fuzzer(NAME SOURCES ... [DEPS ...]); a libFuzzer target, clang only.
# Its seed corpus is tests/fuzz/corpus/<NAME without _fuzz>/.
function(ornitrax_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    ornitrax_warnings(${name})
endfunction()
