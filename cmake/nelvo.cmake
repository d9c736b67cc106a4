# nelvo_library(<name> [TEST_SHARDS <n>] [SOURCE_DIRS <subdirectories>...] [DEPENDS <targets>...])
# Builds every .cc file of the calling directory (and of the named subdirectories) into the
# static library <name>. Headers are
# included as "<name>/<file>.h" from src/. When tests/cpp/<name>/ exists, its *_test.cc files
# become the GoogleTest executable <name>_test, which ctest runs as TEST_SHARDS tests (1 unless
# given) that share its cases out between them.
function(nelvo_library name)
  cmake_parse_arguments(ARG "" "TEST_SHARDS" "DEPENDS;SOURCE_DIRS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  foreach(dir ${ARG_SOURCE_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cc)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()  # headers only, so far
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
  nelvo_cpp_test(${name} ${ARG_TEST_SHARDS})
endfunction()

# A long suite runs as several shards, so that ctest -j spreads it over the cores; the
# shards start first, before the short suites that fill the gaps after them.
function(nelvo_cpp_test name)
  set(shards 1)
  if(ARGC GREATER 1 AND ARGV1)
    set(shards ${ARGV1})
  endif()
  set(test_dir ${PROJECT_SOURCE_DIR}/tests/cpp/${name})
  if(NOT EXISTS ${test_dir})
    return()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${test_dir}/*.cc)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name}_test ${test_sources})
  target_link_libraries(${name}_test PRIVATE ${name} GTest::gtest_main)
  target_include_directories(${name}_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/cpp)
  # One translation unit for each test executable: its files share their fixtures and GoogleTest's
  # templates, which the compiler then reads and instantiates once (a tree builds about a third faster).
  set_target_properties(${name}_test PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # Test code is not what the tests measure: an optimised tree builds it at -O1, which halves its
  # compile time; the libraries under test keep the tree's level.
  target_compile_options(${name}_test PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-O1>)
  if(shards EQUAL 1)
    add_test(NAME ${name}_test COMMAND ${name}_test)
    set_tests_properties(${name}_test PROPERTIES ENVIRONMENT "NELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test ${name}_test_${number}_of_${shards})
    add_test(NAME ${test} COMMAND ${name}_test)
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "NELVO_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      COST 100)
  endforeach()
endfunction()
