# The engine rooms of src/ include no public header and nothing of the public
# face (src/public, src/c_api). The build already keeps include/ off their
# path; this also catches a quoted include of the public rooms.
#   cmake -DSRC=<source dir>/src -P check_rooms.cmake
file(GLOB_RECURSE _files ${SRC}/*.h ${SRC}/*.cpp)
set(_bad "")
foreach(_file ${_files})
  file(RELATIVE_PATH _rel ${SRC} ${_file})
  if(_rel MATCHES "^(public|c_api)/")
    continue()
  endif()
  file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](tarvik/|public/|c_api/|\\.\\./)")
  foreach(_line ${_includes})
    string(APPEND _bad "  ${_rel}: ${_line}\n")
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "engine files reach the public face:\n${_bad}")
endif()
list(LENGTH _files _count)
message(STATUS "${_count} source files: the engine rooms include nothing of the public face")
