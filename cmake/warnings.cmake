# Warning flags for every target of the project; call rumo_warnings(<target>).
function(rumo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Wnon-virtual-dtor)
endfunction()

# A core library: Qt-free, include paths rooted at the repository root.
function(rumo_core_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_features(${target} PUBLIC cxx_std_20)
  rumo_warnings(${target})
endfunction()

# How a test target compiles: its sources as one translation unit (see rumo_test), and with line
# tables only where the build has debug information, even where the libraries have full debug
# information: that of the GoogleTest templates costs a third of the build, and a failing test is
# read from its message and its file:line. (The dev preset gives the libraries line tables too;
# configure with -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" to debug with variables.)
function(rumo_test_compile target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
  # The code under test is in the libraries, optimised as the programs use it; the test code
  # itself compiles in two thirds of the time at -O1.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
  # In the sanitizer build, which also holds the fuzz targets, the test code itself needs neither
  # the fuzzers' coverage nor their optimisation: without both it compiles in half the time.
  if(RUMO_FUZZ)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=fuzzer-no-link
                                             -Wno-unused-command-line-argument)
  endif()
endfunction()

# A GoogleTest executable registered with ctest under the given labels.
#   rumo_test(<name> LABELS core SOURCES a.cpp b.cpp LIBS rumo_store)
# Test executables are unity builds: the sources of one target are compiled as one translation
# unit, so that the GoogleTest headers are parsed once per target and not once per file. Names at
# file scope, in anonymous namespaces too (constants, helpers, fixtures, `using`), must therefore
# be unique across the files of one target: give a file's helpers a name of their own (kPiRtf,
# slurp_model, ...) rather than a common one. Macros must be #undef'd at the end of the file.
function(rumo_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  rumo_test_compile(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} rumo_test_main GTest::gtest GTest::gmock)
  rumo_warnings(${name})
  if(RUMO_TEST_PER_PROGRAM)
    # One process per test program: in the sanitizer build, starting an instrumented program for
    # every single case costs more than the cases themselves.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 1500)
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
  endif()
  if("core" IN_LIST T_LABELS)
    add_dependencies(rumo_core_tests ${name})
  endif()
endfunction()

# A test that needs a display: the command runs under an X server of its own, which chooses a free
# display itself (tests/support/xvfb_run.sh). Never register xvfb-run -a: its choice of a display
# races with other tests and test runs started at the same moment.
#   rumo_xvfb_test(<name> [SCREEN 1280x1024x24] COMMAND <program> [argument ...])
# Labels, time-out and environment follow with set_tests_properties(<name> ...) as after add_test.
function(rumo_xvfb_test name)
  cmake_parse_arguments(X "" "SCREEN" "COMMAND" ${ARGN})
  if(NOT X_SCREEN)
    set(X_SCREEN 1280x1024x24)
  endif()
  if(NOT X_COMMAND)
    message(FATAL_ERROR "rumo_xvfb_test(${name}): COMMAND is missing")
  endif()
  add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/xvfb_run.sh ${X_SCREEN}
                                ${X_COMMAND})
endfunction()
