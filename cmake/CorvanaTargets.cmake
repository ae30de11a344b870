# Helpers shared by every folder's CMakeLists.
include(GoogleTest)
find_package(GTest REQUIRED)

# corvana_add_library(<folder> [OBJECT] DEPS <libs...>): one library per folder, named corvana_<folder>, built
# from the folder's .cpp files except its tests. A folder whose code registers itself at start-up passes OBJECT,
# so that the linker cannot drop those objects; the others are static archives.
function(corvana_add_library folder)
    cmake_parse_arguments(ARG "OBJECT" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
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
endfunction()

# corvana_add_tests(<folder> DEPS <libs...> [ENVIRONMENT <k=v>...]
#                   [VARIANT_SUFFIX <suffix> VARIANT_ENVIRONMENT <k=v>...]): every *_test.cpp of the folder goes
# into one executable <folder>_tests; each test carries the CTest label of the folder. With VARIANT_SUFFIX every
# test is registered a second time, its name followed by the suffix, run with VARIANT_ENVIRONMENT added.
function(corvana_add_tests folder)
    cmake_parse_arguments(ARG "" "VARIANT_SUFFIX" "DEPS;ENVIRONMENT;VARIANT_ENVIRONMENT" ${ARGN})
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
    if(NOT tests)
        return()
    endif()
    add_executable(${folder}_tests ${tests})
    set_target_properties(${folder}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${folder}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
                          Threads::Threads)
    target_compile_definitions(${folder}_tests PRIVATE
        CORVANA_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
        CORVANA_RUNTIME_DIR="${CORVANA_RUNTIME_DIR}")
    # Empty values vanish from an argument list and would shift every property after them, so only properties
    # with a value are passed. The tsan kind reads our suppressions (libraries that are not instrumented), after
    # any options of the caller.
    set(properties LABELS ${folder} TIMEOUT 300)
    if(CORVANA_TSAN)
        list(APPEND properties ENVIRONMENT_MODIFICATION
             "TSAN_OPTIONS=string_append: suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan.supp")
    endif()
    set(main_properties ${properties})
    if(ARG_ENVIRONMENT)
        list(APPEND main_properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${folder}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${main_properties})
    if(ARG_VARIANT_SUFFIX)
        set(variant_environment ${ARG_ENVIRONMENT} ${ARG_VARIANT_ENVIRONMENT})
        gtest_discover_tests(${folder}_tests
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            TEST_SUFFIX "${ARG_VARIANT_SUFFIX}"
            PROPERTIES ${properties} ENVIRONMENT "${variant_environment}")
    endif()
endfunction()
