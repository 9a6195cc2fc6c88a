# The Windows corner of the build (MinGW-w64 cross-build, tests under Wine):
# included by the top-level CMakeLists when the target system is Windows.

# Programs of this build run under wine64 in a prefix of the build folder,
# finding kelvra.dll in bin/.
set(KELVRA_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
set(KELVRA_WINE_RUN ${PROJECT_BINARY_DIR}/wine-run)
file(CONFIGURE OUTPUT ${KELVRA_WINE_RUN} CONTENT
"#!/bin/sh
KELVRA_WINEPREFIX='${KELVRA_WINE_PREFIX}' KELVRA_WINEPATH='${PROJECT_BINARY_DIR}/bin' \\
  exec '${PROJECT_SOURCE_DIR}/cmake/windows/wine-run.sh' \"$@\"
")
file(CHMOD ${KELVRA_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVRA_WINE_RUN})

# The DLL beside the programs that load it, as it ships.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The header-only libraries kelvra-fit uses come from the host's Debian
# packages; only their own folders are put on the include path (never the
# host's /usr/include, whose C headers are not MinGW's).
set(_kelvra_host_headers ${PROJECT_BINARY_DIR}/host-headers)
set(_kelvra_host_packages ${PROJECT_BINARY_DIR}/host-packages)
foreach(_entry "nlohmann_json|nlohmann|nlohmann_json::nlohmann_json" "CLI11|CLI|CLI11::CLI11")
  string(REPLACE "|" ";" _entry "${_entry}")
  list(GET _entry 0 _package)
  list(GET _entry 1 _folder)
  list(GET _entry 2 _target)
  if(NOT EXISTS /usr/include/${_folder} OR NOT EXISTS /usr/share/cmake/${_package})
    continue()
  endif()
  file(MAKE_DIRECTORY ${_kelvra_host_headers} ${_kelvra_host_packages}/${_package})
  file(CREATE_LINK /usr/include/${_folder} ${_kelvra_host_headers}/${_folder} SYMBOLIC)
  file(WRITE ${_kelvra_host_packages}/${_package}/${_package}Config.cmake
"if(NOT TARGET ${_target})
  add_library(${_target} INTERFACE IMPORTED)
  set_target_properties(${_target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_kelvra_host_headers})
endif()
")
  file(WRITE ${_kelvra_host_packages}/${_package}/${_package}ConfigVersion.cmake
    "include(/usr/share/cmake/${_package}/${_package}ConfigVersion.cmake)\n")
  set(${_package}_DIR ${_kelvra_host_packages}/${_package} CACHE PATH "" FORCE)
endforeach()

# A program that takes names and texts as UTF-8, as on every other system: its
# manifest makes UTF-8 the process's code page (arguments, environment, the C
# library's file calls), a console shows its text as UTF-8, and CLI11 checks
# paths with stat() rather than std::filesystem, whose narrow names MinGW's
# library reads in another code page.
enable_language(RC)
set(KELVRA_UTF8_RESOURCE ${PROJECT_BINARY_DIR}/utf-8.rc)
file(CONFIGURE OUTPUT ${KELVRA_UTF8_RESOURCE} CONTENT
  "1 24 \"${PROJECT_SOURCE_DIR}/cmake/windows/utf-8.manifest\"\n")
function(kelvra_utf8_program target)
  target_sources(${target} PRIVATE ${KELVRA_UTF8_RESOURCE}
    ${PROJECT_SOURCE_DIR}/cmake/windows/utf8_console.cpp)
  target_compile_definitions(${target} PRIVATE CLI11_HAS_FILESYSTEM=0)
endfunction()
