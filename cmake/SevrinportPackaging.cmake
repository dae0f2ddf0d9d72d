# What a caller gets: `cmake --install` and the release archive hold the
# DLL (stripped, its symbols beside it), its import libraries for MinGW and
# for MSVC, the module-definition file, the header, the port checker, a
# CMake package configuration, a pkg-config file, the examples with the
# toolchain file their commands name, a README of the kit's own and the
# documents for its users, and nothing of the tests.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SEVRINPORT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Sevrinport)
set(SEVRINPORT_DEF ${PROJECT_SOURCE_DIR}/src/frame/Sevrinport.def)
set(SEVRINPORT_SUMMARY "One serial (COM) port at a time through eight plain calls")

install(TARGETS Sevrinport EXPORT SevrinportTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/sevrinport.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Beside the import library, so that another toolchain can make its own
# from it (MSVC: lib /def:Sevrinport.def /machine:x86 or /machine:x64).
install(FILES ${SEVRINPORT_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET portcheck)
  install(TARGETS portcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The kit's pages are the project's, less what speaks of the project's own
# tree (its tests, ./dev, its Wine environment), which the kit does not
# hold: what a page holds between "<!-- not in the kit -->" and
# "<!-- /not in the kit -->" is left out, and testing.md, about nothing
# else, stays out whole.
set(SEVRINPORT_KIT_DOCS_DIR ${CMAKE_CURRENT_BINARY_DIR}/kit/docs)
set(_sevrinport_kit_leaves "<!-- not in the kit -->")
set(_sevrinport_kit_ends "<!-- /not in the kit -->")
file(GLOB _sevrinport_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
foreach(_sevrinport_page IN LISTS _sevrinport_pages)
  get_filename_component(_sevrinport_name ${_sevrinport_page} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_sevrinport_page})
  if(_sevrinport_name STREQUAL "testing.md")
    continue()
  endif()
  file(READ ${_sevrinport_page} _sevrinport_text)
  set(_sevrinport_kept "")
  while(TRUE)
    string(FIND "${_sevrinport_text}" "${_sevrinport_kit_leaves}" _sevrinport_at)
    if(_sevrinport_at EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${_sevrinport_text}" 0 ${_sevrinport_at} _sevrinport_before)
    string(APPEND _sevrinport_kept "${_sevrinport_before}")
    string(SUBSTRING "${_sevrinport_text}" ${_sevrinport_at} -1 _sevrinport_text)
    string(FIND "${_sevrinport_text}" "${_sevrinport_kit_ends}" _sevrinport_end)
    if(_sevrinport_end EQUAL -1)
      message(FATAL_ERROR "${_sevrinport_page}: \"${_sevrinport_kit_leaves}\" without its end")
    endif()
    string(LENGTH "${_sevrinport_kit_ends}" _sevrinport_end_length)
    math(EXPR _sevrinport_after "${_sevrinport_end} + ${_sevrinport_end_length}")
    string(SUBSTRING "${_sevrinport_text}" ${_sevrinport_after} -1 _sevrinport_text)
    # The line the passage ended stays out with it.
    if(_sevrinport_text MATCHES "^\n")
      string(SUBSTRING "${_sevrinport_text}" 1 -1 _sevrinport_text)
    endif()
  endwhile()
  string(APPEND _sevrinport_kept "${_sevrinport_text}")
  file(WRITE ${SEVRINPORT_KIT_DOCS_DIR}/${_sevrinport_name} "${_sevrinport_kept}")
  install(FILES ${SEVRINPORT_KIT_DOCS_DIR}/${_sevrinport_name} DESTINATION docs)
endforeach()
# The pictures the pages show.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION docs OPTIONAL)

# The project's README is a map of the sources, none of which the kit holds:
# the kit has its own, naming this width's files and commands.
if(SEVRINPORT_WINDOWS_ARCH STREQUAL win64)
  set(SEVRINPORT_POINTER_BITS 64)
  set(SEVRINPORT_OTHER_POINTER_BITS 32)
  set(SEVRINPORT_KIT_TOOLCHAIN toolchain-mingw-x86_64.cmake)
else()
  set(SEVRINPORT_POINTER_BITS 32)
  set(SEVRINPORT_OTHER_POINTER_BITS 64)
  set(SEVRINPORT_KIT_TOOLCHAIN toolchain-mingw-i686.cmake)
endif()
set(SEVRINPORT_KIT_README ${CMAKE_CURRENT_BINARY_DIR}/kit/README.md)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kit-README.md.in ${SEVRINPORT_KIT_README} @ONLY)
install(FILES ${SEVRINPORT_KIT_README} ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

# The examples as a caller builds them against the kit, with the toolchain
# file of this width that their commands name for a cross build from Linux.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples
  FILES_MATCHING PATTERN "*.c" PATTERN "*.h" PATTERN "*.md" PATTERN "CMakeLists.txt"
                 PATTERN "*.js" PATTERN "package.json" PATTERN "package-lock.json"
                 PATTERN "node_modules" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/${SEVRINPORT_KIT_TOOLCHAIN} DESTINATION cmake)

if(MINGW)
  # The MSVC import library, made from the .def by LLVM's dlltool: an MSVC or
  # clang-cl program links against it with no step of its own. On x86 the
  # caller's object names the cdecl call _OpenComm32, and the library imports
  # it by the export's name, OpenComm32.
  find_program(SEVRINPORT_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
  if(NOT SEVRINPORT_DLLTOOL)
    message(FATAL_ERROR "llvm-dlltool not found: it makes lib/Sevrinport.lib (Debian: apt-get install llvm)")
  endif()
  if(SEVRINPORT_WINDOWS_ARCH STREQUAL win64)
    set(_sevrinport_dlltool_machine i386:x86-64)
  else()
    set(_sevrinport_dlltool_machine i386)
  endif()
  set(SEVRINPORT_MSVC_IMPORT_LIBRARY ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/Sevrinport.lib)
  add_custom_command(OUTPUT ${SEVRINPORT_MSVC_IMPORT_LIBRARY}
    COMMAND ${SEVRINPORT_DLLTOOL} -m ${_sevrinport_dlltool_machine} -d ${SEVRINPORT_DEF} -D Sevrinport.dll
            -l ${SEVRINPORT_MSVC_IMPORT_LIBRARY}
    DEPENDS ${SEVRINPORT_DEF}
    COMMENT "MSVC import library lib/Sevrinport.lib"
    VERBATIM)
  add_custom_target(sevrinport_msvc_import_library ALL DEPENDS ${SEVRINPORT_MSVC_IMPORT_LIBRARY})
  install(FILES ${SEVRINPORT_MSVC_IMPORT_LIBRARY} DESTINATION ${CMAKE_INSTALL_LIBDIR})

  # Symbols for a crash from the field: the DLL is compiled with -g (GCC
  # makes the same code with or without it) and carries a build id, a
  # CodeView record that a crash dump keeps. GCC writes DWARF only, so the
  # symbols ship as Sevrinport.dll.debug, named with its checksum in the
  # DLL's .gnu_debuglink section, for GDB; the installed images themselves
  # are stripped.
  # Source paths relative to the tree, whichever machine built it.
  set(_sevrinport_debug_flags -g -fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
  target_compile_options(sevrinport_core PRIVATE ${_sevrinport_debug_flags})
  target_compile_options(sevrinport_network_link PRIVATE ${_sevrinport_debug_flags})
  target_compile_options(Sevrinport PRIVATE ${_sevrinport_debug_flags})
  target_link_options(Sevrinport PRIVATE -Wl,--build-id)
  set(_sevrinport_bin "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  install(CODE "
    set(SEVRINPORT_OBJCOPY \"${CMAKE_OBJCOPY}\")
    set(SEVRINPORT_IMAGE \"${_sevrinport_bin}/Sevrinport.dll\")
    set(SEVRINPORT_SYMBOLS \"${_sevrinport_bin}/Sevrinport.dll.debug\")
    include(\"${CMAKE_CURRENT_LIST_DIR}/SevrinportStripInstalled.cmake\")")
  if(TARGET portcheck)
    install(CODE "
      set(SEVRINPORT_OBJCOPY \"${CMAKE_OBJCOPY}\")
      set(SEVRINPORT_IMAGE \"${_sevrinport_bin}/portcheck.exe\")
      set(SEVRINPORT_SYMBOLS \"\")
      include(\"${CMAKE_CURRENT_LIST_DIR}/SevrinportStripInstalled.cmake\")")
  endif()
endif()

# pkg-config, for MSYS2 and other MinGW builds: the paths are taken from
# where the file lies, so an unpacked archive works wherever it is put.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sevrinport.pc
"prefix=\${pcfiledir}/../..
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
bindir=\${prefix}/${CMAKE_INSTALL_BINDIR}

Name: Sevrinport
Description: ${SEVRINPORT_SUMMARY} (${SEVRINPORT_WINDOWS_ARCH})
Version: ${PROJECT_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} -lSevrinport
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sevrinport.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${SEVRINPORT_SUMMARY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME ${SEVRINPORT_WINDOWS_ARCH})
set(SEVRINPORT_ARCHIVE_NAME Sevrinport-${PROJECT_VERSION}-${SEVRINPORT_WINDOWS_ARCH})
set(CPACK_PACKAGE_FILE_NAME ${SEVRINPORT_ARCHIVE_NAME})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${SEVRINPORT_KIT_README})
# One folder of that name inside the archive, so that unpacking it next to
# another version keeps both apart.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
