# Installation and packages: a Debian package on Linux, a ZIP for each Windows build. The package
# version is the project version, the same one the version resource carries.
include(GNUInstallDirs)

# The files a Debian system expects beside a program: the manual page and the changelog
# compressed, the licence as a machine-readable copyright file, and the reason the executable is
# static, for lintian. A plain `cmake --install` gets them too.
set(ADDRPEEK_RELEASE_DATE "Tue, 15 Dec 2026 12:00:00 +0000")
function(addrpeek_debian_files)
  set(_debian ${PROJECT_SOURCE_DIR}/packaging/debian)
  set(_out ${PROJECT_BINARY_DIR}/debian)
  # The licence's own text, without its title and copyright line, as a copyright file's
  # paragraph: each line indented by a blank, an empty line written as " .".
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _lines)
  list(FIND _lines "" _first_blank)
  math(EXPR _first_blank "${_first_blank} + 1")
  list(SUBLIST _lines ${_first_blank} -1 _lines)
  list(FIND _lines "" _skip)  # the copyright line and the blank after it
  math(EXPR _skip "${_skip} + 1")
  list(SUBLIST _lines ${_skip} -1 _lines)
  set(ADDRPEEK_LICENSE_TEXT "")
  foreach(_line IN LISTS _lines)
    if(_line STREQUAL "")
      set(_line ".")
    endif()
    string(APPEND ADDRPEEK_LICENSE_TEXT " ${_line}\n")
  endforeach()
  string(REGEX REPLACE "\n$" "" ADDRPEEK_LICENSE_TEXT "${ADDRPEEK_LICENSE_TEXT}")
  configure_file(${_debian}/copyright.in ${_out}/copyright @ONLY)
  configure_file(${_debian}/changelog.in ${_out}/changelog @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/man/addrpeek.1 ${_out}/addrpeek.1 COPYONLY)
  # gzip -n leaves out the name and time, so the same sources give the same package.
  add_custom_command(OUTPUT ${_out}/changelog.gz ${_out}/addrpeek.1.gz
    COMMAND gzip -9nkf ${_out}/changelog ${_out}/addrpeek.1
    DEPENDS ${_out}/changelog ${_out}/addrpeek.1
    COMMENT "Compressing the changelog and the manual page")
  add_custom_target(debian_files ALL DEPENDS ${_out}/changelog.gz ${_out}/addrpeek.1.gz)
  install(FILES ${_out}/addrpeek.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_out}/copyright ${_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(ADDRPEEK_STATIC)
    install(FILES ${_debian}/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME addrpeek)
  endif()
endfunction()

if(WIN32)
  # The ZIP holds the program at its top, beside the README and the licence.
  install(TARGETS addrpeek RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
else()
  install(TARGETS addrpeek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME addrpeek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The addrpeek developers")
set(CPACK_PACKAGE_CONTACT "The addrpeek developers <addrpeek@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "addrpeek reads the six bytes at a byte offset of a binary file (a firmware
image, an EEPROM dump, a capture) and prints them as a hardware address such
as 00:1A:2B:3C:4D:5E, or a usage text and one message with exit status 1.
Made for scripts.")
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
  addrpeek_debian_files()
endif()
include(CPack)
