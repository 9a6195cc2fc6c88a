# Every printable ASCII character survives the key's way into the code: keys
# made of all 95 (in runs of ten, plus one of trigraph-like runs) go through
# the build's own escaping, and the compiler must read each literal back as
# exactly those character codes.
#   cmake -DCXX=COMPILER -DWORK=DIR -P data_key_literals.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/data_key.cmake)

set(_codes)
foreach(_code RANGE 32 126)
  list(APPEND _codes ${_code})
endforeach()
# Pad the last run of ten with the first characters again.
list(APPEND _codes 32 33 34 35 36)
set(_keys)
set(_source "")
set(_index 0)
list(LENGTH _codes _count)
math(EXPR _runs "${_count} / 10")
set(_trigraphs 63 63 61 63 63 47 63 63 39 33)  # ??=??/??'!
foreach(_run RANGE 0 ${_runs})
  if(_run EQUAL _runs)
    set(_run_codes ${_trigraphs})
  else()
    math(EXPR _first "${_run} * 10")
    list(SUBLIST _codes ${_first} 10 _run_codes)
  endif()
  set(_key "")
  set(_checks "")
  set(_at 0)
  foreach(_code ${_run_codes})
    string(ASCII ${_code} _char)
    string(APPEND _key "${_char}")
    string(APPEND _checks " && k${_run}[${_at}] == ${_code}")
    math(EXPR _at "${_at} + 1")
  endforeach()
  kelvra_string_literal(_literal "${_key}")
  string(APPEND _source "constexpr char k${_run}[] = \"${_literal}\";\n"
                        "static_assert(sizeof k${_run} == 11${_checks}, \"key ${_run}\");\n")
endforeach()
file(WRITE ${WORK}/data_key_literals.cpp "${_source}")
execute_process(
  COMMAND ${CXX} -std=c++17 -trigraphs -fsyntax-only -Wall -Wextra -Werror ${WORK}/data_key_literals.cpp
  RESULT_VARIABLE _result ERROR_VARIABLE _errors)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the escaped keys do not compile back to their characters:\n${_errors}")
endif()
message(STATUS "all 95 printable characters read back from the escaped keys")
