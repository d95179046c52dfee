# Shared helpers for the project's CMake files.

# tessaro_test(NAME SOURCES... [LIBS ...] [NETNS])
# A GoogleTest program registered with ctest. NETNS runs it in a private network namespace
# (needs root; skipped otherwise, a failure under TESSARO_NO_SKIP) so the fixed loopback ports of the product never collide.
function(tessaro_test name)
    cmake_parse_arguments(T "NETNS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    # tests/ for the shared test headers (skip.h, fixtures/).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        TESSARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TESSARO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(T_NETNS)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/netns-run.sh $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
