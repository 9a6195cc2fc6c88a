# Packaging checks of the Windows build, read from the PE headers with
# objdump -p: kelvra.dll exports every C function under its plain name and
# needs no DLL beyond the system's, and the C test program takes the C
# interface from kelvra.dll through the import library, not from its own code.
add_test(NAME packaging.dll_exports
  COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:kelvra> -DOBJDUMP=${CMAKE_OBJDUMP}
          -DHEADER=${PROJECT_SOURCE_DIR}/include/tarvik/kelvra_c.h
          -DPROGRAM=$<TARGET_FILE:kelvra_c_api_test>
          -P ${_pkg_dir}/check_dll_exports.cmake)
set_tests_properties(packaging.dll_exports PROPERTIES LABELS packaging)
