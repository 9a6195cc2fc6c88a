# Installation: the library, its headers, a CMake package (Kelvra::kelvra)
# and a pkg-config file. The library is in the component kelvra_runtime, the
# rest in kelvra_development, so both can be installed without the tools.
include(CMakePackageConfigHelpers)

install(TARGETS kelvra EXPORT KelvraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kelvra_runtime
    NAMELINK_COMPONENT kelvra_development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kelvra_development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kelvra_runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tarvik ${KELVRA_PUBLIC_GENERATED_DIR}/tarvik
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT kelvra_development)

set(KELVRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvra)
install(EXPORT KelvraTargets NAMESPACE Kelvra:: DESTINATION ${KELVRA_CMAKE_DIR}
  COMPONENT kelvra_development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KelvraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelvraConfig.cmake INSTALL_DESTINATION ${KELVRA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelvraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelvraConfig.cmake ${PROJECT_BINARY_DIR}/KelvraConfigVersion.cmake
  DESTINATION ${KELVRA_CMAKE_DIR} COMPONENT kelvra_development)

# The pkg-config file finds its prefix from its own location, so an install
# with `cmake --install --prefix` elsewhere still describes itself correctly.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(KELVRA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(KELVRA_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH _kelvra_pc_up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" _kelvra_pc_up "${_kelvra_pc_up}")
  set(KELVRA_PC_PREFIX "\${pcfiledir}/${_kelvra_pc_up}")
  set(KELVRA_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KELVRA_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(KELVRA_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvra.pc.in ${PROJECT_BINARY_DIR}/kelvra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT kelvra_development)

# The documentation kelvra-fit's --help and the Python docstrings point at,
# in PREFIX/share/doc/kelvra, and the tools' man pages.
file(GLOB _kelvra_docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.py
  ${PROJECT_SOURCE_DIR}/docs/*.csv)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_kelvra_docs}
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/kelvra COMPONENT kelvra_docs)
if(KELVRA_BUILD_TOOLS)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/man/kelvra-fit.1 ${PROJECT_SOURCE_DIR}/docs/man/kelvra-pack.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kelvra_docs)
endif()
