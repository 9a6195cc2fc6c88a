# Reads the functions of the C interface header: sets C_FUNCTIONS to their
# names and C_DECLARATIONS to their declarations (one line each, in a list).
function(read_c_functions header)
  file(READ ${header} _text)
  # Comments out, declarations on one line each.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" _text "${_text}")
  string(REGEX REPLACE "[ \t\r\n]+" " " _text "${_text}")
  string(REGEX MATCHALL "TARVIK_API [^;{}]*\\([^;{}]*\\)" _declarations "${_text}")
  set(_names "")
  foreach(_d ${_declarations})
    string(REGEX MATCH "(kelvra_[a-z0-9_]+) ?\\(" _m "${_d}")
    list(APPEND _names ${CMAKE_MATCH_1})
  endforeach()
  set(C_FUNCTIONS ${_names} PARENT_SCOPE)
  set(C_DECLARATIONS ${_declarations} PARENT_SCOPE)
endfunction()
