# Checks the dynamic symbol table of the shared library: the public classes
# and the eight frequency tables are exported (the tables unmangled, in
# writable data), every function of the C interface is exported unmangled, and
# nothing of the engine is.
foreach(_var LIBRARY NM READELF SONAME HEADER)
  if(NOT ${_var})
    message(FATAL_ERROR "check_exports: ${_var} not given")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE _raw RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
execute_process(COMMAND ${NM} -D -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE _demangled RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "nm -C failed on ${LIBRARY}")
endif()

set(_failures "")

foreach(_table ALL_VALID_FREQUENCIES ONE_THIRD_OCTAVE_FREQUENCIES AUDIOMETRIC_FREQUENCIES
               PURETONE_AVERAGE_FREQUENCIES)
  foreach(_name ${_table} NUMBER_OF_${_table})
    if(NOT _raw MATCHES "[0-9a-f]+ D ${_name}\n")
      string(APPEND _failures "  ${_name} is not exported as writable unmangled data\n")
    endif()
  endforeach()
endforeach()

foreach(_wanted
    "Tarvik::Container::Container()"
    "Tarvik::Container::interpolate(unsigned short, Tarvik::element const&, Tarvik::element const&)"
    "Tarvik::DataContainer::DataContainer(double, Tarvik::DataContainer::Units)"
    "Tarvik::Channel_Array::get_channel(unsigned short) const"
    "Tarvik::Exception::io::io(Tarvik::Exception::io::Codes, char const*)"
    "Tarvik::Exception::io::m_errorCodeMessage"
    "Tarvik::Exception::Internal::m_errorCodeMessage"
    "vtable for Tarvik::DataContainer"
    "typeinfo for Tarvik::Exception::io"
    "Tarvik::speech_intelligibility_index(double const*, double const*, double const*, Tarvik::Speech_Intelligibility_Bands*)"
    "Tarvik::prescription_speech_levels(Tarvik::Kelvra const&, Tarvik::Prescription_Speech_Levels*)")
  string(FIND "${_demangled}" " ${_wanted}\n" _at)
  if(_at EQUAL -1)
    string(APPEND _failures "  missing export: ${_wanted}\n")
  endif()
endforeach()

# Every function of the C interface, unmangled.
include(${CMAKE_CURRENT_LIST_DIR}/c_functions.cmake)
read_c_functions(${HEADER})
foreach(_name ${C_FUNCTIONS})
  if(NOT _raw MATCHES "[0-9a-f]+ T ${_name}\n")
    string(APPEND _failures "  C function ${_name} is not exported unmangled\n")
  endif()
endforeach()

# Nothing of the engine: no symbol of its namespace, and no unmangled
# symbol besides the tables and the linker's own.
string(REPLACE "\n" ";" _lines "${_demangled}")
foreach(_line ${_lines})
  if(_line MATCHES "kelvra::|level_list_|cutoff_list_")
    string(APPEND _failures "  engine symbol exported: ${_line}\n")
  endif()
endforeach()
string(REPLACE "\n" ";" _lines "${_raw}")
foreach(_line ${_lines})
  if(_line MATCHES "^[0-9a-f]+ [A-Za-z] ([^_].*|_[^_Z].*)$")
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" _name "${_line}")
    list(FIND C_FUNCTIONS "${_name}" _c_function)
    if(NOT _name MATCHES "^(NUMBER_OF_)?(ALL_VALID|ONE_THIRD_OCTAVE|AUDIOMETRIC|PURETONE_AVERAGE)_FREQUENCIES$"
       AND NOT _name MATCHES "^_(init|fini|edata|end)$" AND _c_function EQUAL -1)
      string(APPEND _failures "  unexpected unmangled export: ${_name}\n")
    endif()
  endif()
endforeach()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE _dynamic RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT _dynamic MATCHES "Library soname: \\[${SONAME}\\]")
  string(APPEND _failures "  SONAME is not ${SONAME}\n")
endif()
if(NOT SONAME MATCHES "^libkelvra\\.so\\.[0-9]+$")
  string(APPEND _failures "  SONAME ${SONAME} is not versioned\n")
endif()

if(_failures)
  message(FATAL_ERROR "export check of ${LIBRARY} failed:\n${_failures}")
endif()
message(STATUS "exports of ${LIBRARY}: ok")
