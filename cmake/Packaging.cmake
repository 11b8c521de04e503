# What `cmake --install` puts in its prefix, which is all that each package holds (.ci/release makes
# every package of an installed tree), and the files the packages' own tools read beside it: the
# Debian control file and changelog, rpmbuild's input, the Windows Installer descriptor. The
# package version is the project version, the same one the version resource carries.
include(GNUInstallDirs)

include(${PROJECT_SOURCE_DIR}/cmake/release_time.cmake)
# The release's time as the Debian and RPM changelogs and the manual page write it: like every
# other file's, SOURCE_DATE_EPOCH where the build is configured with it, the release's otherwise.
set(_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(_saved_epoch STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} ${ADDRPEEK_RELEASE_EPOCH})
endif()
string(TIMESTAMP ADDRPEEK_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP ADDRPEEK_RELEASE_DAY "%Y-%m-%d" UTC)
string(TIMESTAMP ADDRPEEK_RPM_RELEASE_DATE "%a %b %d %Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_saved_epoch}")

# What the linker put into the program from outside the project, from its map (see
# tools/linked_components.py): the notices every package carries, the Debian copyright file's
# stanzas and Built-Using, the RPM's bundled() provides. Written after each link where
# ADDRPEEK_LIST_LINKED is ON, which needs Python 3 and Debian's dpkg: the presets that make
# packages ask for it. AUTO, which the developers' presets ask for, is ON where both are found;
# OFF, the default, writes nothing, and the build installs no notices.
set(ADDRPEEK_LIST_LINKED OFF CACHE STRING
  "List what the linker put into the program (Python 3, dpkg): ON, OFF or AUTO")
set_property(CACHE ADDRPEEK_LIST_LINKED PROPERTY STRINGS ON OFF AUTO)
if(NOT ADDRPEEK_LIST_LINKED MATCHES "^(ON|OFF|AUTO)$")
  message(FATAL_ERROR "ADDRPEEK_LIST_LINKED is '${ADDRPEEK_LIST_LINKED}'; it takes ON, OFF or AUTO")
endif()
set(_can_list OFF)
if(NOT ADDRPEEK_LIST_LINKED STREQUAL "OFF")
  find_package(Python3 COMPONENTS Interpreter)
  find_program(ADDRPEEK_DPKG_QUERY dpkg-query)
  if(Python3_Interpreter_FOUND AND ADDRPEEK_DPKG_QUERY)
    set(_can_list ON)
  endif()
endif()
if(ADDRPEEK_LIST_LINKED STREQUAL "ON" AND NOT _can_list)
  message(FATAL_ERROR "ADDRPEEK_LIST_LINKED needs Python 3 and dpkg-query (Debian: python3)")
endif()
set(ADDRPEEK_LIST_LINKED ${_can_list})
# With DEBIAN_COPYRIGHT, it writes the Debian copyright file too.
function(addrpeek_linked_components)
  cmake_parse_arguments(PARSE_ARGV 0 _arg DEBIAN_COPYRIGHT "" "")
  if(NOT ADDRPEEK_LIST_LINKED)
    return()
  endif()
  set(_out ${PROJECT_BINARY_DIR}/linked)
  set(_outputs ${_out}/components.json ${_out}/THIRD-PARTY-NOTICES ${_out}/built-using
    ${_out}/rpm-provides ${_out}/unknown)
  set(_script ${PROJECT_SOURCE_DIR}/tools/linked_components.py)
  set(_inputs addrpeek ${_script} ${PROJECT_SOURCE_DIR}/packaging/linked_components.json)
  set(_debian_copyright "")
  if(_arg_DEBIAN_COPYRIGHT)
    set(_head ${PROJECT_BINARY_DIR}/debian/copyright.head)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${_head} @ONLY)
    set(_debian_copyright --debian-copyright ${_head})
    list(APPEND _outputs ${_out}/copyright)
    list(APPEND _inputs ${_head})
  endif()
  add_custom_command(OUTPUT ${_outputs}
    COMMAND ${Python3_EXECUTABLE} ${_script} scan $<TARGET_FILE_DIR:addrpeek>/addrpeek.map ${_out}
            ${_debian_copyright}
    DEPENDS ${_inputs}
    COMMENT "Listing the components linked into addrpeek")
  add_custom_target(linked_components ALL DEPENDS ${_outputs})
endfunction()
set(ADDRPEEK_LINKED_DIR ${PROJECT_BINARY_DIR}/linked)
set(ADDRPEEK_NOTICES "")
if(ADDRPEEK_LIST_LINKED)
  set(ADDRPEEK_NOTICES ${ADDRPEEK_LINKED_DIR}/THIRD-PARTY-NOTICES)
endif()

# The files a Debian system expects beside a program: the manual page and the changelog
# compressed, the copyright file, and the reasons lintian is told for the executable's form. All
# but the manual page are the install component `debian`, which only the Debian package takes. The
# control file and the changelog are also what dpkg-gencontrol reads for the package's fields.
function(addrpeek_debian_files)
  set(_debian ${PROJECT_SOURCE_DIR}/packaging/debian)
  set(_out ${PROJECT_BINARY_DIR}/debian)
  # Each line of the long description starts with a blank in a control file.
  string(REPLACE "\n" "\n " ADDRPEEK_DEBIAN_DESCRIPTION "${ADDRPEEK_PACKAGE_DESCRIPTION}")
  configure_file(${_debian}/control.in ${_out}/control @ONLY)
  configure_file(${_debian}/changelog.in ${_out}/changelog @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/man/addrpeek.1.in ${_out}/addrpeek.1 @ONLY)
  # gzip -n leaves out the name and time, so the same sources give the same package.
  add_custom_command(OUTPUT ${_out}/changelog.gz ${_out}/addrpeek.1.gz
    COMMAND gzip -9nkf ${_out}/changelog ${_out}/addrpeek.1
    DEPENDS ${_out}/changelog ${_out}/addrpeek.1
    COMMENT "Compressing the changelog and the manual page")
  add_custom_target(debian_files ALL DEPENDS ${_out}/changelog.gz ${_out}/addrpeek.1.gz)
  install(FILES ${_out}/addrpeek.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT addrpeek)
  install(FILES ${ADDRPEEK_LINKED_DIR}/copyright ${_out}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  if(ADDRPEEK_STATIC)
    install(FILES ${_debian}/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME addrpeek
      COMPONENT debian EXCLUDE_FROM_ALL)
  endif()
endfunction()

# What .ci/release and its checks need from a Linux build besides the Debian files: rpmbuild's
# input for the RPM, and, as shell assignments, the version, the release's time, who makes the
# packages, the package architectures, the command that runs the target's programs here (empty
# for this machine's own) and the target's objcopy.
function(addrpeek_release_files)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/rpm/addrpeek.rpmbuild.in
    ${PROJECT_BINARY_DIR}/addrpeek.rpmbuild @ONLY)
  set(_rpm_architecture ${ADDRPEEK_RPM_ARCHITECTURE})
  if(NOT _rpm_architecture)
    set(_rpm_architecture ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(_deb_architecture ${ADDRPEEK_DEB_ARCHITECTURE})
  if(NOT _deb_architecture)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _deb_architecture
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " _emulator)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/release.sh CONTENT
"ADDRPEEK_VERSION=${PROJECT_VERSION}
ADDRPEEK_RELEASE_EPOCH=${ADDRPEEK_RELEASE_EPOCH}
ADDRPEEK_CONTACT=\"${ADDRPEEK_PACKAGE_CONTACT}\"
ADDRPEEK_RPM_ARCHITECTURE=${_rpm_architecture}
ADDRPEEK_DEB_ARCHITECTURE=${_deb_architecture}
ADDRPEEK_EMULATOR=(${_emulator})
ADDRPEEK_OBJCOPY=${CMAKE_OBJCOPY}
")
endfunction()

# Who makes the packages, and what they say of addrpeek.
set(ADDRPEEK_PACKAGE_VENDOR "The addrpeek developers")
set(ADDRPEEK_PACKAGE_CONTACT "The addrpeek developers <addrpeek@users.noreply.invalid>")
set(ADDRPEEK_PACKAGE_DESCRIPTION
  "addrpeek reads the six bytes at a byte offset of a binary file (a firmware
image, an EEPROM dump, a capture) and prints them as a hardware address such
as 00:1A:2B:3C:4D:5E, or a usage text and one message with exit status 1.
Made for scripts.")

# What `cmake --install` puts in the prefix: the program, its manual page, the README, the
# licence and the notices of what the program links.
if(WIN32)
  # Flat, as a ZIP holds them: the program at the top, beside the README, the licence, the notices
  # and the manual. The program is stripped as it is linked.
  addrpeek_linked_components()
  install(TARGETS addrpeek RUNTIME DESTINATION .)
  install(FILES README.md LICENSE ${ADDRPEEK_NOTICES} DESTINATION .)
  # Windows has no man: the manual page comes along as text, rendered here by groff, with the
  # line ends Windows' own viewers expect.
  find_program(ADDRPEEK_GROFF groff REQUIRED)
  set(_manual ${PROJECT_BINARY_DIR}/addrpeek.txt)
  configure_file(${PROJECT_SOURCE_DIR}/man/addrpeek.1.in ${PROJECT_BINARY_DIR}/addrpeek.1 @ONLY)
  add_custom_command(OUTPUT ${_manual}
    COMMAND sh -c "'${ADDRPEEK_GROFF}' -man -rHY=0 -Tutf8 -P-cbou \"$1\" | sed 's/$/\\r/' >\"$2\""
            sh ${PROJECT_BINARY_DIR}/addrpeek.1 ${_manual}
    DEPENDS ${PROJECT_BINARY_DIR}/addrpeek.1 VERBATIM
    COMMENT "Rendering the manual page as text")
  add_custom_target(manual_text ALL DEPENDS ${_manual})
  install(FILES ${_manual} DESTINATION .)
  include(${PROJECT_SOURCE_DIR}/cmake/WindowsInstaller.cmake)
  addrpeek_windows_installer_files()
else()
  # The licence and the notices are the component `license`, which the Debian package leaves
  # out: its copyright file (component `debian`) holds them.
  addrpeek_linked_components(DEBIAN_COPYRIGHT)
  install(TARGETS addrpeek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT addrpeek)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT addrpeek)
  install(FILES LICENSE ${ADDRPEEK_NOTICES} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT license)
  addrpeek_debian_files()
  addrpeek_release_files()
endif()
