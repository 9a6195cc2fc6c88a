# Installation: the library, its headers, a CMake package (Kelvra::kelvra)
# and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS kelvra EXPORT KelvraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tarvik DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(KELVRA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvra)
install(EXPORT KelvraTargets NAMESPACE Kelvra:: DESTINATION ${KELVRA_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KelvraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelvraConfig.cmake INSTALL_DESTINATION ${KELVRA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelvraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelvraConfig.cmake ${PROJECT_BINARY_DIR}/KelvraConfigVersion.cmake
  DESTINATION ${KELVRA_CMAKE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvra.pc.in ${PROJECT_BINARY_DIR}/kelvra.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvra.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
