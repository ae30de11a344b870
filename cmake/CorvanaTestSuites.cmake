# Read by CTest (see corvana_add_tests in CorvanaTargets.cmake): registers one test per GoogleTest suite of a built
# test program.

# corvana_list_suites(<executable> <list file> <timeout>): writes <list file>, which sets corvana_suites to
# "<suite>;<number of enabled tests>;..." for the program, unless the file is already newer than the program and
# than this script.
function(corvana_list_suites executable list_file timeout)
    if(EXISTS "${list_file}" AND "${list_file}" IS_NEWER_THAN "${executable}"
       AND "${list_file}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        return()
    endif()
    execute_process(
        COMMAND "${executable}" --gtest_list_tests
        TIMEOUT ${timeout}
        OUTPUT_VARIABLE output
        ERROR_VARIABLE errors
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${executable} failed (${result}):\n${output}${errors}")
    endif()
    # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), test lines are
    # indented. Disabled suites and tests do not run, so they are neither registered nor counted.
    string(REPLACE ";" "," output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(suites)
    set(suite "")
    set(counting FALSE)
    set(count 0)
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            # A new suite: the one before goes in when it has tests that run.
            if(counting AND count GREATER 0)
                list(APPEND suites "${suite}" ${count})
            endif()
            set(suite "${CMAKE_MATCH_1}")
            set(count 0)
            if(suite MATCHES "(^|/)DISABLED_")
                set(counting FALSE)
            else()
                set(counting TRUE)
            endif()
        elseif(counting AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    if(counting AND count GREATER 0)
        list(APPEND suites "${suite}" ${count})
    endif()
    file(WRITE "${list_file}" "set(corvana_suites [==[${suites}]==])\n")
endfunction()

# corvana_add_suite_tests(<executable> <list file> <folder> <suffix> <environment> [LONG <suite>...]
#                         PROPERTIES <property value>...):
# one test "<folder>.<suite><suffix>" per suite, running only that suite, with <environment> added to its
# environment. The LONG suites (each starts the built program many times over) get 900 s instead of the usual
# time-out, so that a slow or busy machine does not fail them. A suite whose every test skipped itself is reported as skipped: GoogleTest then counts all of them
# in its closing "[  SKIPPED ] <n> tests" line, which leaves none failed.
function(corvana_add_suite_tests executable list_file folder suffix environment)
    cmake_parse_arguments(ARG "" "" "LONG;PROPERTIES" ${ARGN})
    corvana_list_suites("${executable}" "${list_file}" 60)
    include("${list_file}")
    while(corvana_suites)
        list(POP_FRONT corvana_suites suite count)
        set(name "${folder}.${suite}${suffix}")
        add_test("${name}" "${executable}" "--gtest_filter=${suite}.*")
        set_tests_properties("${name}" PROPERTIES ${ARG_PROPERTIES}
            SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] ${count} tests?, listed below")
        # CTest reads this file under the oldest policies, where if(IN_LIST) does not exist.
        list(FIND ARG_LONG "${suite}" long_index)
        if(long_index GREATER -1)
            set_tests_properties("${name}" PROPERTIES TIMEOUT 900)
        endif()
        # CTest starts the costliest tests first, by the times of earlier runs (corvana_cost_data, set by the file
        # that calls this). A build tree that has none yet (a fresh clone's) would start them in the order they are
        # registered and could leave a suite of half a minute for the end: there the suites that start the built
        # program (on an X server, or many times over) are given costs of their own, so that they start first.
        if(NOT EXISTS "${corvana_cost_data}")
            if(long_index GREATER -1)
                set_tests_properties("${name}" PROPERTIES COST 40)
            elseif(suite MATCHES "Xvfb$")
                set_tests_properties("${name}" PROPERTIES COST 20)
            elseif(suite MATCHES "Program")
                set_tests_properties("${name}" PROPERTIES COST 10)
            endif()
        endif()
        # The environment is a list itself, so it goes in on its own.
        if(NOT environment STREQUAL "")
            set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}")
        endif()
    endwhile()
endfunction()
