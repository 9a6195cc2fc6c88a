# The data-file cipher key as the body of a C++ string literal: any printable
# ASCII text, with the backslash and the quote escaped, and "?" escaped so that
# no "??" can start a trigraph. Used by the build and by its own test.
function(kelvra_string_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "?" "\\?" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
