# Read at ctest time through each test binary's TEST_INCLUDE_FILES entry: lists the binary's tests and
# registers one ctest entry per test suite, so that a suite's tests share one process (starting the
# process, Qt and a book is most of a short test's time). Tests matched by an isolation pattern run in
# a process of their own. The list is made again whenever the binary is newer than it.
#
# Variables set by the caller: TEST_CMAKE, TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_LIST_FILE, TEST_ISOLATED (a list
# of GoogleTest patterns, "Suite.*" or "Suite.Name", with * and ?), TEST_ENVIRONMENT, TEST_TIMEOUT.

function(_larkspend_pattern_regex pattern out)
  string(REGEX REPLACE "([][+.^$(){}|\\\\])" "\\\\\\1" _re "${pattern}")
  string(REPLACE "*" ".*" _re "${_re}")
  string(REPLACE "?" "." _re "${_re}")
  set(${out} "^${_re}$" PARENT_SCOPE)
endfunction()

function(_larkspend_write_suites)
  execute_process(
    COMMAND "${TEST_CMAKE}" -E env ${TEST_ENVIRONMENT} "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 120)
  if(NOT _rc EQUAL 0)
    # A binary that cannot list its tests still gets an entry, which fails and says why.
    get_filename_component(_exe_name "${TEST_EXECUTABLE}" NAME)
    string(REPLACE "]==]" "" _err "${_err}")
    file(WRITE "${TEST_LIST_FILE}"
      "add_test([==[${_exe_name}]==] \"${TEST_CMAKE}\" -E echo [==[listing the tests failed (${_rc}): ${_err}]==])\n"
      "set_tests_properties([==[${_exe_name}]==] PROPERTIES WILL_FAIL TRUE)\n")
    set(_listing_failed ON PARENT_SCOPE)
    return()
  endif()

  set(_regexes)
  foreach(_p IN LISTS TEST_ISOLATED)
    _larkspend_pattern_regex("${_p}" _re)
    list(APPEND _regexes "${_re}")
  endforeach()

  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_suites)
  set(_suite "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "[ \t]*#.*$" "" _line "${_line}")
    if(_line STREQUAL "")
      continue()
    endif()
    if(_line MATCHES "^[^ ]+\\.$")
      string(REGEX REPLACE "\\.$" "" _suite "${_line}")
      list(APPEND _suites "${_suite}")
      set("_n_${_suite}" 0)
      set("_solo_${_suite}")
    elseif(_line MATCHES "^  +([^ ]+)$" AND NOT _suite STREQUAL "")
      set(_name "${_suite}.${CMAKE_MATCH_1}")
      math(EXPR "_n_${_suite}" "${_n_${_suite}} + 1")
      set(_isolated OFF)
      foreach(_re IN LISTS _regexes)
        if(_name MATCHES "${_re}")
          set(_isolated ON)
          break()
        endif()
      endforeach()
      if(_isolated)
        list(APPEND "_solo_${_suite}" "${_name}")
      endif()
    endif()
  endforeach()

  set(_text "")
  foreach(_suite IN LISTS _suites)
    list(LENGTH "_solo_${_suite}" _nsolo)
    foreach(_name IN LISTS "_solo_${_suite}")
      string(APPEND _text
        "add_test([==[${_name}]==] \"${TEST_EXECUTABLE}\" [==[--gtest_filter=${_name}]==])\n"
        "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\""
        " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] TIMEOUT ${TEST_TIMEOUT} COST 1"
        " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] 1 test]==])\n")
    endforeach()
    math(EXPR _rest "${_n_${_suite}} - ${_nsolo}")
    if(_rest GREATER 0)
      set(_filter "${_suite}.*")
      if(_nsolo GREATER 0)
        list(JOIN "_solo_${_suite}" ":" _excluded)
        string(APPEND _filter "-${_excluded}")
      endif()
      string(APPEND _text
        "add_test([==[${_suite}]==] \"${TEST_EXECUTABLE}\" [==[--gtest_filter=${_filter}]==])\n"
        "set_tests_properties([==[${_suite}]==] PROPERTIES WORKING_DIRECTORY \"${TEST_WORKING_DIR}\""
        " ENVIRONMENT [==[${TEST_ENVIRONMENT}]==] TIMEOUT ${TEST_TIMEOUT} COST ${_rest})\n")
    endif()
  endforeach()
  file(WRITE "${TEST_LIST_FILE}" "${_text}")
endfunction()

set(_listing_failed OFF)
if(NOT EXISTS "${TEST_LIST_FILE}" OR "${TEST_EXECUTABLE}" IS_NEWER_THAN "${TEST_LIST_FILE}")
  _larkspend_write_suites()
endif()
include("${TEST_LIST_FILE}")
if(_listing_failed)
  file(REMOVE "${TEST_LIST_FILE}")  # list again next time
endif()
