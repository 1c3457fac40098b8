# Test programs that run all their tests in one process (cmake/gtest-batch.py): the Windows
# cross-build's under wine, because starting wine is slow and, on a loaded machine, now and
# then fails before the program prints anything; the AddressSanitizer build's and the Linux
# build's that open windows, because each process there spends longer starting (the display,
# the fonts, the look, the sanitizer's shadow memory) than most editor tests take. CTest still
# lists each test by name, with the same names as where each test runs in a process of its own.
#
# For a program tsr_<layer>_tests CTest gets:
#   tsr_<layer>_tests     runs all its tests once and keeps the XML report (the fixture);
#   SUITE.NAME ...        one per test, found as on Linux; each reads its result from the
#                         report and runs once more alone only if it failed there.
# All of them carry the layer's label, so `ctest -L <layer>` still runs one layer.
#
# A program much slower than the others would leave the rest of the machine idle at the end
# of the run, so it may run in SHARDS parts side by side: tsr_<layer>_tests.1 .. .N, each
# running every N-th test (GoogleTest's sharding) with a report of its own; each test reads
# its result from all of them.
#
# tsr_add_batched_tests(TARGET LABEL SHARDS [DISPLAY] [RUNNER OPTIONS...]): the options go to
# gtest-batch.py (--wine PREFIX, --strict-exit). DISPLAY runs the program with an X display,
# and each of its runs asks CTest for one of the pool's (tests/ui/display-pool.py).

set(TSR_BATCH_GTEST_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gtest-batch.py")
set(TSR_BATCH_RESULT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gtest-result.sh")

function(tsr_add_batched_tests target label shards)
    cmake_parse_arguments(ARG "DISPLAY" "" "" ${ARGN})
    set(options ${ARG_UNPARSED_ARGUMENTS})
    set(resources)
    if(ARG_DISPLAY)
        list(APPEND options --display)
        set(resources RESOURCE_GROUPS display:1)
    endif()
    set(runner /usr/bin/python3 "${TSR_BATCH_GTEST_SCRIPT}" ${options})
    if(shards GREATER 1)
        set(reports "")
        math(EXPR last "${shards} - 1")
        foreach(index RANGE ${last})
            math(EXPR number "${index} + 1")
            set(report "${CMAKE_CURRENT_BINARY_DIR}/${target}.${number}.xml")
            list(APPEND reports "${report}")
            add_test(NAME ${target}.${number} COMMAND ${runner} "${report}" $<TARGET_FILE:${target}>)
            set_tests_properties(${target}.${number} PROPERTIES LABELS ${label} FIXTURES_SETUP ${target}
                ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}" ${resources})
        endforeach()
        # The runner takes the reports as one argument, separated as a search path is.
        string(REPLACE ";" ":" report "${reports}")
    else()
        set(report "${CMAKE_CURRENT_BINARY_DIR}/${target}.xml")
        add_test(NAME ${target} COMMAND ${runner} "${report}" $<TARGET_FILE:${target}>)
        set_tests_properties(${target} PROPERTIES LABELS ${label} FIXTURES_SETUP ${target} ${resources})
    endif()

    # The discovered tests start the program through the runner instead of directly, by way
    # of its quick path in bash (cmake/gtest-result.sh), which reads a passed test's outcome
    # without starting Python. They ask for no display: one runs the program only when it
    # failed in the whole run, and then with-display.py finds a display of its own.
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
        /bin/bash "${TSR_BATCH_RESULT_SCRIPT}" ${options} "${report}")
    gtest_discover_tests(${target}
        PROPERTIES LABELS ${label} FIXTURES_REQUIRED ${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120)
endfunction()
