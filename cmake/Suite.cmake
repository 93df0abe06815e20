# Helpers every folder uses, so that a module's library, tests, benchmarks and
# fuzz targets are declared the same way everywhere.
#
# suite_module(NAME [DEPS target...])
#   A static library NAME of every .cpp in the folder except *_test.cpp,
#   *_bench.cpp and *_fuzz.cpp. The folder's *_test.cpp files make one GoogleTest
#   program NAME_test, *_bench.cpp one Google Benchmark program NAME_bench, and
#   each *_fuzz.cpp its own libFuzzer program.
#
# suite_program(NAME OUTPUT filename SOURCES file... [DEPS target...])
#   An executable placed in the program directory under the name the suite
#   starts it by (APDUTY2.RTM, QRYX.EXE ...).

function(suite_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources "")
  set(test_sources "")
  set(bench_sources "")
  set(fuzz_sources "")
  foreach(src IN LISTS all_sources)
    if(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "_bench\\.cpp$")
      list(APPEND bench_sources ${src})
    elseif(src MATCHES "_fuzz\\.cpp$")
      list(APPEND fuzz_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  add_library(${name} STATIC ${lib_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  if(SUITE_TESTS AND test_sources)
    add_executable(${name}_test ${test_sources})
    set_target_properties(${name}_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name}_test PRIVATE ${name} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${name}_test PRIVATE
      SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      SUITE_BIN_DIR="${SUITE_BIN_DIR}"
      SUITE_TEST_TMP="${CMAKE_BINARY_DIR}/testtmp")
    gtest_discover_tests(${name}_test DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "SUITE_BIN_DIR=${SUITE_BIN_DIR}")
  endif()

  if(SUITE_BENCH AND bench_sources)
    add_executable(${name}_bench ${bench_sources})
    set_target_properties(${name}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    target_link_libraries(${name}_bench PRIVATE ${name} benchmark::benchmark PkgConfig::SQLITE3 PkgConfig::LMDB)
  endif()

  if(SUITE_FUZZ)
    foreach(src IN LISTS fuzz_sources)
      get_filename_component(fuzz_name ${src} NAME_WE)
      add_executable(${fuzz_name} ${src})
      set_target_properties(${fuzz_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
      target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${fuzz_name} PRIVATE ${name})
    endforeach()
  endif()
endfunction()

function(suite_program name)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_OUTPUT)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT} SUFFIX "")
  endif()
  # A program that lands in place of its stand-in finds the stand-in's link
  # under its name in a build made before: the link goes first, else the
  # linker would write the program through it over the stand-in itself.
  add_custom_command(TARGET ${name} PRE_LINK COMMAND ${CMAKE_COMMAND} -E rm -f $<TARGET_FILE:${name}>)
endfunction()

# suite_e2e_test(NAME SOURCES file... [LIBS target...] [NEEDS target...] [DEFINES def...])
#   A GoogleTest program in <build>/tests that drives programs or libraries end
#   to end. NEEDS names the programs it runs, so that they are built first.
function(suite_e2e_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;NEEDS;DEFINES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SUITE_BIN_DIR="${SUITE_BIN_DIR}"
    SUITE_TEST_TMP="${CMAKE_BINARY_DIR}/testtmp"
    ${ARG_DEFINES})
  if(ARG_NEEDS)
    add_dependencies(${name} ${ARG_NEEDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SUITE_BIN_DIR=${SUITE_BIN_DIR}")
endfunction()
