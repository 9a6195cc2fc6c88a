# nlohmann/json for a WebAssembly build: the header-only library Debian
# installs for the host. Its own package would add the host's /usr/include
# (the C library's headers) to the emscripten compile, so the target made here
# names a folder in the build tree that holds nothing but a link to it.
find_path(KELVRA_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
  NO_DEFAULT_PATH)
if(NOT KELVRA_HOST_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (make setup)")
endif()
set(_kelvra_json_dir ${PROJECT_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${_kelvra_json_dir})
file(CREATE_LINK ${KELVRA_HOST_JSON_INCLUDE}/nlohmann ${_kelvra_json_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${_kelvra_json_dir})
