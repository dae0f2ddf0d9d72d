# What a caller gets: `cmake --install` and the release archive hold the
# DLL, its import library and module-definition file, the header, the port
# checker, a CMake package configuration, the README and the pages of docs/,
# and nothing of the tests.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SEVRINPORT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Sevrinport)

install(TARGETS Sevrinport EXPORT SevrinportTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/sevrinport.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Beside the import library, so that another toolchain can make its own
# from it (MSVC: lib /def:Sevrinport.def /machine:x86 or /machine:x64).
install(FILES ${PROJECT_SOURCE_DIR}/src/frame/Sevrinport.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET portcheck)
  install(TARGETS portcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
# The pages the README points to, so that its links hold in the archive too.
file(GLOB SEVRINPORT_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${SEVRINPORT_DOCS} DESTINATION docs)

install(EXPORT SevrinportTargets NAMESPACE Sevrinport:: DESTINATION ${SEVRINPORT_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/SevrinportConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/SevrinportConfig.cmake
  INSTALL_DESTINATION ${SEVRINPORT_PACKAGE_DIR})
# The records and exports stay put within a major version. The version file
# also refuses a consumer whose pointer size differs from this build's, so
# a 32-bit program never picks up the 64-bit DLL or the other way round.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/SevrinportConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/SevrinportConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/SevrinportConfigVersion.cmake
  DESTINATION ${SEVRINPORT_PACKAGE_DIR})

# Release archive: Sevrinport-<version>-win32.zip or -win64.zip.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Sevrinport)
set(CPACK_PACKAGE_VENDOR "The Sevrinport developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One serial (COM) port at a time through eight plain calls")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${SEVRINPORT_WINDOWS_ARCH})
set(SEVRINPORT_ARCHIVE_NAME Sevrinport-${PROJECT_VERSION}-${SEVRINPORT_WINDOWS_ARCH})
set(CPACK_PACKAGE_FILE_NAME ${SEVRINPORT_ARCHIVE_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
# One folder of that name inside the archive, so that unpacking it next to
# another version keeps both apart.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
