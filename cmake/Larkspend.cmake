# Shared helpers for the subsystem libraries, tests and benchmarks.

set(LARKSPEND_WARNINGS -Wall -Wextra)
set(LARKSPEND_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
# The tests' own sources are compiled without optimisation in the Release build: they run little code of
# their own, and the optimiser is a large part of compiling GoogleTest's macros.
set(LARKSPEND_TEST_OPTIMISE $<$<CONFIG:Release>:-O0>)

# Precompiled headers: the Qt and GoogleTest headers are most of every source's compile time, but with
# GCC a header set that covers them makes a file of 140 to 235 MB that takes longer to load into each
# source than the headers it replaces take to read, so they are off unless asked for.
option(LARKSPEND_PCH "Precompile the common Qt and test headers of each target" OFF)

# Unity builds of the libraries and tests: a source is mostly Qt (and GoogleTest) headers, so compiling a
# library's or a test folder's sources in batches reads those headers once per batch instead of once per
# source. File-local names must therefore differ between the sources of one library or test folder.
option(LARKSPEND_UNITY "Compile each library's and test folder's sources in batches (unity build)" ON)
set(LARKSPEND_UNITY_BATCH 32 CACHE STRING "Sources per unity batch")

function(larkspend_unity target)
  if(LARKSPEND_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LARKSPEND_UNITY_BATCH})
    # A batch includes its sources, so GCC takes their file-local types for a header's and warns on each.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# Whether a target reaches Qt's widgets through its own libraries.
function(_larkspend_links_widgets target out)
  set(_found OFF)
  get_target_property(_libs ${target} LINK_LIBRARIES)
  foreach(_lib IN LISTS _libs)
    if(_lib STREQUAL "Qt6::Widgets")
      set(_found ON)
    elseif(_lib MATCHES "^(ls_|larkspend_)" AND TARGET ${_lib})
      _larkspend_links_widgets(${_lib} _found)
    endif()
    if(_found)
      break()
    endif()
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# larkspend_precompile(<target> [TEST] [QTTEST]): the shared header set that fits the target.
function(larkspend_precompile target)
  if(NOT LARKSPEND_PCH)
    return()
  endif()
  cmake_parse_arguments(ARG "TEST;QTTEST" "" "" ${ARGN})
  if(ARG_QTTEST)
    set(_pch QtTestPch.h)
  elseif(ARG_TEST)
    set(_pch TestPch.h)
  else()
    _larkspend_links_widgets(${target} _widgets)
    if(_widgets)
      set(_pch WidgetsPch.h)
    else()
      set(_pch CorePch.h)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${LARKSPEND_CMAKE_DIR}/pch/${_pch}>)
endfunction()

# The libraries an online-banking plug-in links into its shared object are built position-independent.
set(LARKSPEND_PLUGIN_LINKED ls_core ls_xmldoc ls_browser ls_plugfw)

# larkspend_library(NAME <target> [DEPS ...]): a static library from every source of the calling folder.
function(larkspend_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_sources})
  if(target IN_LIST LARKSPEND_PLUGIN_LINKED)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${LARKSPEND_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  larkspend_precompile(${target})
  larkspend_unity(${target})
endfunction()

# larkspend_test(<target> [DEPS ...] [ISOLATED pattern ...]): one GoogleTest executable from every source
# of the calling folder. Each test suite runs as one ctest entry (one process for all its tests); the tests
# matched by an ISOLATED pattern ("Suite.*", "Suite.Name", with * and ?) keep a process of their own:
# those that kill or crash their process, hold a single-instance lock, or need the web engine's start.
function(larkspend_test target)
  cmake_parse_arguments(ARG "" "" "DEPS;ISOLATED" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${_sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_compile_options(${target} PRIVATE ${LARKSPEND_WARNINGS} ${LARKSPEND_TEST_OPTIMISE})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} larkspend_testmain GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    LARKSPEND_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    LARKSPEND_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if("Qt6::Test" IN_LIST ARG_DEPS)
    larkspend_precompile(${target} QTTEST)
  else()
    larkspend_precompile(${target} TEST)
  endif()
  larkspend_unity(${target})

  larkspend_test_suites(${target} ISOLATED ${ARG_ISOLATED})
endfunction()

# larkspend_test_suites(<target> [ISOLATED pattern ...]): registers a test binary's suites with ctest
# (listed when ctest starts, again whenever the binary is rebuilt).
function(larkspend_test_suites target)
  cmake_parse_arguments(ARG "" "" "ISOLATED" ${ARGN})
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(TEST_LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(TEST_ISOLATED [==[${ARG_ISOLATED}]==])
set(TEST_ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==])
set(TEST_TIMEOUT 900)
set(TEST_CMAKE [==[${CMAKE_COMMAND}]==])
include([==[${LARKSPEND_CMAKE_DIR}/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# larkspend_plugin(<target> [DIRECTORY <folder>] SOURCES ... DEPS ...): an online-banking plug-in, a shared
# object lib<target>.so written into <install>/Plugin (or DIRECTORY). Only its own exports are visible;
# the static libraries it links stay private to it.
function(larkspend_plugin target)
  cmake_parse_arguments(ARG "" "DIRECTORY" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_DIRECTORY)
    set(ARG_DIRECTORY ${LARKSPEND_INSTALL_DIR}/Plugin)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE ${LARKSPEND_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endfunction()


# larkspend_version_ini(<file>): the installation's version file, whose "Upgrade"/"DATECODE" (the build
# date as yyyymmdd00) the main program sends with its upgrade requests and the bank plug-ins check.
function(larkspend_version_ini file)
  if(DEFINED LARKSPEND_BUILD_DATE AND LARKSPEND_BUILD_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    set(_code "${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}00")
  else()
    string(TIMESTAMP _code "%Y%m%d00")
  endif()
  file(CONFIGURE OUTPUT ${file} CONTENT "[Upgrade]\r\nDATECODE=${_code}\r\n" @ONLY)
endfunction()
