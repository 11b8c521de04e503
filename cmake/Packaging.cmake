# Installation and packages: a Debian package on Linux, a ZIP for each Windows build. The package
# version is the project version, the same one the version resource carries.
include(GNUInstallDirs)

if(WIN32)
  # The ZIP holds the program at its top, beside the README and the licence.
  install(TARGETS addrpeek RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
else()
  install(TARGETS addrpeek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/addrpeek.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME addrpeek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The addrpeek developers")
set(CPACK_PACKAGE_CONTACT "The addrpeek developers <addrpeek@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "addrpeek reads the six bytes at a byte offset of a binary file (a firmware image, an EEPROM
dump, a capture) and prints them as a hardware address such as 00:1A:2B:3C:4D:5E, or a usage
text and one message with exit status 1. Made for scripts.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A cross build names its architecture; dpkg would name the build machine's.
  if(ADDRPEEK_DEB_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ADDRPEEK_DEB_ARCHITECTURE})
  endif()
  # A static executable needs nothing; a dynamic one gets its libraries from dpkg-shlibdeps.
  if(NOT ADDRPEEK_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()
include(CPack)
