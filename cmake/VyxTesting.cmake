# Helpers that register tests, benchmarks and fuzzers in one way for every folder.
#
#   vyx_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [THREADS])
#   vyx_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV ...] [XVFB] [THREADS])
#   vyx_add_benchmark(<name> SOURCES ... [LIBS ...] [XVFB] [CORE_MAIN])
#   vyx_add_fuzzer(<name> SOURCES ... [LIBS ...] [SECONDS n])
#   vyx_add_test_run(<test> <name> ENV ...)
#
# Labels: "unit" (fast, default), "integration" (real processes, sockets,
# namespaces), "gui" (needs a display: runs on an Xvfb of its own,
# tests/support/with-display), "fuzz", and
# "threads" (THREADS: the test or the code under it runs more than one
# thread). The ThreadSanitizer build (VYX_TSAN) builds and runs only those,
# a build with VYX_DISPLAY_TESTS off none of the display tests, so a folder
# sets further test properties under if(TEST <name>).

set(VYX_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "QT_QPA_PLATFORM=offscreen"
    "QT_QPA_FONTDIR=/usr/share/fonts/truetype"
    "VYX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "VYX_BINARY_DIR=${CMAKE_BINARY_DIR}")
if(VYX_TSAN)
    # Qt's own event dispatcher instead of glib's, whose threads and locks
    # the sanitizer would otherwise have to be told about as well.
    list(APPEND VYX_TEST_ENV
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp"
        "QT_NO_GLIB=1")
endif()

# Every test runs with a system log of its own (platform/logsink): what the
# programs it starts log lands in Testing/syslog/<test>.log of the build
# folder, never on the machine's console. Sets, in the caller, `sink` (the
# command prefix) and `sink_env` (VYX_TEST_SYSLOG, naming that file).
macro(vyx_log_sink test)
    set(sink_env "VYX_TEST_SYSLOG=${CMAKE_BINARY_DIR}/Testing/syslog/${test}.log")
    set(sink ${CMAKE_SOURCE_DIR}/platform/logsink/with-log-sink ${CMAKE_BINARY_DIR}/Testing/syslog/${test}.log)
endmacro()

# Sets <var> to the command that runs the test executable <target> as the
# test <name>, with its own system log, under an X server of its own when
# <display> is true.
function(_vyx_test_command var target name display)
    vyx_log_sink(${name})
    if(display)
        set(${var} ${sink} ${CMAKE_SOURCE_DIR}/tests/support/with-display $<TARGET_FILE:${target}> PARENT_SCOPE)
    else()
        set(${var} ${sink} $<TARGET_FILE:${target}> PARENT_SCOPE)
    endif()
endfunction()

function(_vyx_register_test name)
    cmake_parse_arguments(A "" "XVFB;THREADS" "LABELS;ENV" ${ARGN})
    vyx_log_sink(${name})
    set(env ${VYX_TEST_ENV} ${sink_env})
    _vyx_test_command(command ${name} ${name} "${A_XVFB}")
    add_test(NAME ${name} COMMAND ${command})
    if(A_XVFB)
        list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
        # A display test is never a fast unit test, whatever else it is.
        list(APPEND A_LABELS gui)
    elseif(NOT A_LABELS)
        set(A_LABELS unit)
    endif()
    if(A_THREADS)
        list(APPEND A_LABELS threads)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${env};${A_ENV}")
endfunction()

# A test that this build does not run (every test without VYX_TESTS, the
# fuzz build; a test without THREADS in the ThreadSanitizer build; a display
# test without VYX_DISPLAY_TESTS) is still defined, so that a folder may add
# dependencies to it, but it is neither built nor registered. Sets
# <name>_RUNS in the caller.
macro(_vyx_test_executable name threads display)
    add_executable(${name} ${ARGN})
    # Exported, so the test's syslog capture also serves shared libraries.
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    if(VYX_TESTS AND (${threads} OR NOT VYX_TSAN) AND (NOT ${display} OR VYX_DISPLAY_TESTS))
        set(${name}_RUNS ON)
    else()
        set(${name}_RUNS OFF)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endmacro()

function(vyx_add_gtest name)
    cmake_parse_arguments(A "THREADS" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    _vyx_test_executable(${name} ${A_THREADS} OFF ${A_SOURCES})
    # Plain C++: nothing for moc, whose scan and empty source each cost a step.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${A_LIBS} vyx_testsupport GTest::gmock GTest::gtest_main)
    if(${name}_RUNS)
        _vyx_register_test(${name} THREADS ${A_THREADS} LABELS ${A_LABELS} ENV ${A_ENV})
    endif()
endfunction()

function(vyx_add_qtest name)
    cmake_parse_arguments(A "XVFB;THREADS" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    _vyx_test_executable(${name} ${A_THREADS} ${A_XVFB} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} vyx_testsupport Qt5::Test)
    if(${name}_RUNS)
        _vyx_register_test(${name} XVFB ${A_XVFB} THREADS ${A_THREADS} LABELS ${A_LABELS} ENV ${A_ENV})
    endif()
endfunction()

# Registers one more run of the registered test <test> as <name>, with its
# labels and environment plus ENV: one executable serves several setups.
function(vyx_add_test_run test name)
    cmake_parse_arguments(A "" "" "ENV" ${ARGN})
    if(NOT TEST ${test})
        return()
    endif()
    get_test_property(${test} ENVIRONMENT env)
    get_test_property(${test} LABELS labels)
    set(display OFF)
    if("gui" IN_LIST labels)
        set(display ON)
    endif()
    _vyx_test_command(command ${test} ${name} ${display})
    add_test(NAME ${name} COMMAND ${command})
    list(FILTER env EXCLUDE REGEX "^VYX_TEST_SYSLOG=")
    vyx_log_sink(${name})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env};${sink_env};${A_ENV}")
endfunction()

# XVFB: the benchmark needs a display; a file <name>.display beside it tells
# scripts/bench to run it under xvfb-run.
function(vyx_add_benchmark name)
    cmake_parse_arguments(A "XVFB;CORE_MAIN" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
    if(A_CORE_MAIN)
        target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/corebenchmain.cpp)
        target_link_libraries(${name} PRIVATE Qt5::Core)
    endif()
    if(A_XVFB)
        file(GENERATE OUTPUT $<TARGET_FILE_DIR:${name}>/${name}.display CONTENT "")
    endif()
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
