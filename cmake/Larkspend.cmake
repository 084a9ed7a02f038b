# Shared helpers for the subsystem libraries, tests and benchmarks.

set(LARKSPEND_WARNINGS -Wall -Wextra)

# larkspend_library(NAME <target> [DEPS ...]): a static library from every source of the calling folder.
function(larkspend_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${LARKSPEND_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# larkspend_test(<target> [DEPS ...]): one GoogleTest executable from every source of the calling folder.
function(larkspend_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${_sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_options(${target} PRIVATE ${LARKSPEND_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} larkspend_testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    LARKSPEND_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    LARKSPEND_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
