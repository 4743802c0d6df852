# Helpers that register tests, benchmarks and fuzzers in one way for every folder.
#
#   vyx_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...])
#   vyx_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [XVFB])
#   vyx_add_benchmark(<name> SOURCES ... [LIBS ...])
#   vyx_add_fuzzer(<name> SOURCES ... [LIBS ...] [SECONDS n])
#
# Labels: "unit" (fast, default), "integration" (real processes, sockets,
# namespaces), "gui" (needs a display: runs under xvfb-run), "fuzz".

set(VYX_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "QT_QPA_PLATFORM=offscreen"
    "QT_QPA_FONTDIR=/usr/share/fonts/truetype"
    "VYX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "VYX_BINARY_DIR=${CMAKE_BINARY_DIR}")

function(_vyx_register_test name)
    cmake_parse_arguments(A "XVFB" "" "LABELS;ENV" ${ARGN})
    set(env ${VYX_TEST_ENV})
    if(A_XVFB)
        list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
        add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${name}>)
        # A display test is never a fast unit test, whatever else it is.
        list(APPEND A_LABELS gui)
        # xvfb-run -a picks its display number by probing lock files, which
        # two servers starting at the same moment can both win.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK xvfb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        if(NOT A_LABELS)
            set(A_LABELS unit)
        endif()
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${env};${A_ENV}")
endfunction()

# Without VYX_TESTS (the fuzz build) a test is still defined, so that a
# folder may add dependencies to it, but it is neither built nor registered.
function(_vyx_test_executable name)
    add_executable(${name} ${ARGN})
    # Exported, so the test's syslog capture also serves shared libraries.
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    if(NOT VYX_TESTS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endfunction()

function(vyx_add_gtest name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    _vyx_test_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} vyx_testsupport GTest::gmock GTest::gtest_main)
    if(VYX_TESTS)
        _vyx_register_test(${name} LABELS ${A_LABELS} ENV ${A_ENV})
    endif()
endfunction()

function(vyx_add_qtest name)
    cmake_parse_arguments(A "XVFB" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    _vyx_test_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} vyx_testsupport Qt5::Test)
    if(NOT VYX_TESTS)
        return()
    endif()
    if(A_XVFB)
        _vyx_register_test(${name} XVFB LABELS ${A_LABELS} ENV ${A_ENV})
    else()
        _vyx_register_test(${name} LABELS ${A_LABELS} ENV ${A_ENV})
    endif()
endfunction()

function(vyx_add_benchmark name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
endfunction()

if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
endif()

# Fuzzers build only with clang and VYX_FUZZ; each runs briefly as a CTest
# test labelled "fuzz" over its seed folder (tests/<folder>/corpus/<name>).
function(vyx_add_fuzzer name)
    if(NOT VYX_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    cmake_parse_arguments(A "" "SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT A_SECONDS)
        set(A_SECONDS 10)
    endif()
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    add_dependencies(fuzzers ${name})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
    add_test(NAME ${name}
             COMMAND sh -c "mkdir -p '${corpus}' && exec $<TARGET_FILE:${name}> -max_total_time=${A_SECONDS} -print_final_stats=1 '${corpus}' $([ -d '${seeds}' ] && echo '${seeds}')")
    set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
