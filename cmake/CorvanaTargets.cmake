# Helpers shared by every folder's CMakeLists.
find_package(GTest REQUIRED)
set(CORVANA_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/CorvanaTestSuites.cmake")

# Unity builds: a target of a folder named by CORVANA_UNITY_BUILD (ON for every folder, OFF for none, or a list of
# folders) compiles its sources in batches, each batch one translation unit. The common headers are then parsed and
# their inline functions compiled once per batch instead of once per file, which halves a cold build. The sources
# of one target must therefore not define the same file-local name twice.
set(CORVANA_UNITY_BUILD OFF CACHE STRING "Compile sources in batches: ON, OFF or a list of folders")
set(CORVANA_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
function(corvana_unity target folder)
    if(CORVANA_FUZZ OR NOT CORVANA_UNITY_BUILD)
        return()
    endif()
    if(CORVANA_UNITY_BUILD STREQUAL "ON" OR folder IN_LIST CORVANA_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORVANA_UNITY_BATCH_SIZE})
        # A batch includes its sources, so g++ takes a test fixture in an anonymous namespace for one declared in a
        # header and warns about every test that derives from it; within one translation unit that is harmless.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# corvana_add_library(<folder> [OBJECT] DEPS <libs...> [EXCLUDE <regex...>]): one library per folder, named
# corvana_<folder>, built from the folder's .cpp files except its tests and those matching an EXCLUDE expression (a
# build-time generator's own sources). A folder whose code registers itself at start-up passes OBJECT, so that the
# linker cannot drop those objects; the others are static archives.
function(corvana_add_library folder)
    cmake_parse_arguments(ARG "OBJECT" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/testdata/")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(NOT sources)
        add_library(corvana_${folder} INTERFACE)
        target_link_libraries(corvana_${folder} INTERFACE ${ARG_DEPS})
        return()
    elseif(ARG_OBJECT)
        add_library(corvana_${folder} OBJECT ${sources})
    else()
        add_library(corvana_${folder} STATIC ${sources})
    endif()
    target_link_libraries(corvana_${folder} PUBLIC ${ARG_DEPS})
    corvana_unity(corvana_${folder} ${folder})
endfunction()

# corvana_add_tests(<folder> DEPS <libs...> [ENVIRONMENT <k=v>...] [PATHS <NAME=path>...]
#                   [VARIANT_SUFFIX <suffix> VARIANT_ENVIRONMENT <k=v>...] [LONG_SUITES <suite>...]): every *_test.cpp of the folder goes
# into one executable <folder>_tests. Each GoogleTest suite is one CTest test named <folder>.<suite>, carrying the
# CTest label of the folder: one sanitized process per suite rather than per test case, and a failing suite's
# output names its failing cases. With VARIANT_SUFFIX every suite is registered a second time, its name followed
# by the suffix, run with VARIANT_ENVIRONMENT added.
#
# The tests read folders by the names CORVANA_TESTDATA_DIR (the folder's testdata/), CORVANA_RUNTIME_DIR (the
# runtime tree) and the NAMEs of PATHS. Their values are compiled into one generated source of the test program,
# never onto the compile line of the test files: an absolute path there would make every test object differ
# between two clones of the sources and defeat the compiler cache. LONG_SUITES get a longer time-out (see
# corvana_add_suite_tests).
function(corvana_add_tests folder)
    cmake_parse_arguments(ARG "" "VARIANT_SUFFIX" "DEPS;ENVIRONMENT;PATHS;VARIANT_ENVIRONMENT;LONG_SUITES" ${ARGN})
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    if(NOT tests)
        return()
    endif()
    _corvana_test_pch()
    set(paths_source "${CMAKE_BINARY_DIR}/generated/test_paths/${folder}_test_paths.cpp")
    _corvana_write_test_paths("${paths_source}"
        "CORVANA_TESTDATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}/testdata" "CORVANA_RUNTIME_DIR=${CORVANA_RUNTIME_DIR}"
        ${ARG_PATHS})
    add_executable(${folder}_tests ${tests} "${paths_source}")
    set_target_properties(${folder}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    corvana_unity(${folder}_tests ${folder})
    target_link_libraries(${folder}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
                          Threads::Threads)
    # Every test source starts with the paths header and GoogleTest, compiled once for all test programs into one
    # precompiled header: those headers are most of what each test source parses.
    target_precompile_headers(${folder}_tests REUSE_FROM corvana_test_pch)
    _corvana_test_compile_options(${folder}_tests)

    set(properties LABELS ${folder} TIMEOUT 300 WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
    if(CORVANA_TSAN)
        # The tsan kind reads our suppressions (libraries that are not instrumented), after any options of the
        # caller.
        list(APPEND properties ENVIRONMENT_MODIFICATION
             "TSAN_OPTIONS=string_append: suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp")
    endif()
    set(quoted_properties)
    foreach(item IN LISTS properties)
        string(APPEND quoted_properties " [==[${item}]==]")
    endforeach()
    set(variant_environment ${ARG_ENVIRONMENT} ${ARG_VARIANT_ENVIRONMENT})

    # CTest reads this file before it runs the tests: it lists the suites of the built program (again only when
    # the program is newer than the list) and registers them.
    set(suite_list "${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_suites.cmake")
    set(register "corvana_add_suite_tests(\"\${executable}\" [==[${suite_list}]==] ${folder}")
    set(long_suites "[==[]==]")
    if(ARG_LONG_SUITES)
        string(REPLACE ";" "]==] [==[" long_suites "[==[${ARG_LONG_SUITES}]==]")
    endif()
    set(include_text "include([==[${CORVANA_TEST_SUITES_SCRIPT}]==])
set(corvana_cost_data [==[${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt]==])
set(executable [==[$<TARGET_FILE:${folder}_tests>]==])
if(NOT EXISTS \"\${executable}\")
    add_test(${folder}_tests_NOT_BUILT ${folder}_tests_NOT_BUILT)
    return()
endif()
${register} \"\" [==[${ARG_ENVIRONMENT}]==] LONG ${long_suites} PROPERTIES${quoted_properties})
")
    if(ARG_VARIANT_SUFFIX)
        string(APPEND include_text "${register} [==[${ARG_VARIANT_SUFFIX}]==] [==[${variant_environment}]==] "
                                   "LONG ${long_suites} PROPERTIES${quoted_properties})\n")
    endif()
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${folder}_tests_include.cmake")
    file(GENERATE OUTPUT "${include_file}" CONTENT "${include_text}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# The names of the folders and programs a folder's tests may be given (CORVANA_TESTDATA_DIR and CORVANA_RUNTIME_DIR
# always, the others through PATHS). One header declares them all, so that every test program shares one
# precompiled header; each test program's generated source defines the values of its own names only, so a test
# that reads a name its folder was not given fails to link.
set(CORVANA_TEST_PATH_NAMES CORVANA_TESTDATA_DIR CORVANA_RUNTIME_DIR CORVANA_SOURCE_DIR CORVANA_TEST_MODULES
    CORVANA_TEST_PLUGINS CORVANA_SIGNING_PRIVATE_KEY CORVANA_SIGNED_TESTDATA_DIR CORVANA_FFMPEG CORVANA_FFPROBE
    CORVANA_FERRULE_PLUGIN CORVANA_INCOMPLETE_VBX CORVANA_LAYER_TABLE)

# The options of the test programs' own sources, and of the precompiled header they share (which g++ takes only
# where the options it was made with are the same).
function(_corvana_test_compile_options target)
    if(CCACHE_PROGRAM)
        target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
    if(CMAKE_BUILD_TYPE STREQUAL "Test")
        # The code under test keeps -O1; the test programs' own sources (GoogleTest's macros expand to large
        # functions that take the optimiser most of a test kind's build) are compiled unoptimised, still with the
        # sanitizers and debug information. This more than halves the build of the test kind. The undefined-
        # behaviour checks are left out of the test sources only (the code under test keeps them): they cost a
        # third of a test source's compile and would check the tests' own arithmetic; the address checks stay, so
        # an overrun of a test's buffers by the code under test is still caught.
        target_compile_options(${target} PRIVATE -O0)
        if(NOT CORVANA_TSAN AND NOT CORVANA_FUZZ)
            target_compile_options(${target} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
        endif()
    endif()
endfunction()

# The precompiled header of every test program: the paths header, GoogleTest and the standard headers the tests
# use most. Made once (a precompiled header of these is over 100 MB, and one a test program took most of the test
# kind's build folder), by a program of one empty main: g++ takes the header only where it was made with the options
# of the programs that use it, -fPIE among them.
function(_corvana_test_pch)
    if(TARGET corvana_test_pch)
        return()
    endif()
    set(dir "${CMAKE_BINARY_DIR}/generated/test_paths")
    set(header_text "#pragma once\n// Folders the tests read; each test program's generated test_paths source holds its values.\n")
    foreach(name IN LISTS CORVANA_TEST_PATH_NAMES)
        string(APPEND header_text "extern const char k${name}[];\n#define ${name} k${name}\n")
    endforeach()
    _corvana_write_if_changed("${dir}/test_paths.h" "${header_text}")
    _corvana_write_if_changed("${dir}/test_pch.cpp"
                              "// Only the precompiled header of the test programs.\nint main() { return 0; }\n")
    add_executable(corvana_test_pch EXCLUDE_FROM_ALL "${dir}/test_pch.cpp")
    target_link_libraries(corvana_test_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    target_precompile_headers(corvana_test_pch PRIVATE "${dir}/test_paths.h" <gtest/gtest.h> <gmock/gmock.h>
                              <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)
    _corvana_test_compile_options(corvana_test_pch)
endfunction()

# Writes the source defining the values of the NAMEs of <NAME=path>... for one test program. Written only when
# its text changes, so that a new configuration does not rebuild the test program.
function(_corvana_write_test_paths source)
    set(source_text)
    foreach(entry IN LISTS ARGN)
        if(NOT entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
            message(FATAL_ERROR "corvana_add_tests: PATHS entry '${entry}' is not NAME=path")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_2}")
        if(NOT name IN_LIST CORVANA_TEST_PATH_NAMES)
            message(FATAL_ERROR "corvana_add_tests: PATHS name '${name}' is not in CORVANA_TEST_PATH_NAMES")
        endif()
        string(REPLACE "\\" "\\\\" value "${value}")
        string(REPLACE "\"" "\\\"" value "${value}")
        string(APPEND source_text "extern const char k${name}[] = \"${value}\";\n")
    endforeach()
    _corvana_write_if_changed("${source}" "${source_text}")
endfunction()

function(_corvana_write_if_changed file text)
    set(old_text)
    if(EXISTS "${file}")
        file(READ "${file}" old_text)
    endif()
    if(NOT old_text STREQUAL text)
        file(WRITE "${file}" "${text}")
    endif()
endfunction()

# corvana_link_all_symbols(<target>): a shared module whose link fails on any symbol left undefined. Clang does not
# link its sanitizer runtimes into shared objects (the program that loads them carries them), so in a clang build
# with sanitizers the check is left out.
function(corvana_link_all_symbols target)
    if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_BUILD_TYPE STREQUAL "Test"))
        target_link_options(${target} PRIVATE "-Wl,--no-undefined")
    endif()
endfunction()
