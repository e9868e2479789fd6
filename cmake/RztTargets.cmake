# Common settings for every target of the project.

set(RZT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)

if(RZT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "RZT_FUZZ needs clang (CXX=clang++-14)")
    endif()
    # Every library is instrumented for coverage and checked by the
    # sanitizers; the fuzz targets themselves link libFuzzer's main.
    # Implicit integer conversions are checked in this program's own code
    # only (the ignore list leaves the system's headers out).
    set(RZT_FUZZ_SANITIZERS
        address,undefined,float-cast-overflow,implicit-integer-truncation,implicit-integer-sign-change
        CACHE STRING "Sanitizers of the fuzz build")
    add_compile_options(-fsanitize=fuzzer-no-link,${RZT_FUZZ_SANITIZERS}
        -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/implicit-conversion.ignorelist
        -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only)
    add_link_options(-fsanitize=${RZT_FUZZ_SANITIZERS})
elseif(RZT_SANITIZE)
    set(RZT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${RZT_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()

# rzt_library(NAME SOURCES... [DEPENDS targets...])
# One static library per folder under src/, named rzt_<folder>.
function(rzt_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "rzt_library(${name}): no SOURCES")
    endif()
    add_library(rzt_${name} STATIC ${ARG_SOURCES})
    add_library(rzt::${name} ALIAS rzt_${name})
    target_include_directories(rzt_${name}
        PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
    target_compile_options(rzt_${name} PRIVATE ${RZT_WARNINGS})
    target_compile_definitions(rzt_${name} PUBLIC QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
    target_link_libraries(rzt_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# rzt_gtest(NAME SOURCES... DEPENDS targets...)
# A GoogleTest executable registered test by test with CTest.
function(rzt_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
    target_compile_options(${name} PRIVATE ${RZT_WARNINGS})
    target_compile_definitions(${name} PRIVATE
        RZT_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        QT_NO_KEYWORDS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} rzt_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# rzt_qtest(NAME SOURCES... DEPENDS targets...)
# A QtTest executable for window code, run offscreen.
function(rzt_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
