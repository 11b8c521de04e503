# What .ci/release needs from a Windows build: the descriptor of its Windows Installer package for
# wixl, and, as shell assignments in release.sh, the version, the release's time, the name of its
# artifacts, wixl's name of the architecture, whether it is 64-bit, the program's language, and the
# package's summary for msibuild -s: its subject, author, platform and language, and package code's
# namespace. The release makes the package of the installed tree (packaging/windows/).

# Fixed once for all versions and both architectures: Windows Installer finds the installed
# addrpeek by its upgrade code, and replaces it, whichever architecture either is, so that a
# machine has one addrpeek. The product code is named from the version and architecture in this
# namespace, so that the same sources give the same package; so is the namespace of the package
# code, which .ci/release names from the package's contents in it.
set(_namespace F5935875-9E7C-4988-9A44-BAF805CA5435)
set(_upgrade_code 5BF87515-5884-4CD1-AB09-9C225DECD814)

# Windows Installer compares only the first three fields of a product version, each at most
# 255.255.65535; addrpeek's versions have four. The third and fourth share the third field,
# MAJOR.MINOR.(PATCH * 100 + TWEAK), so that a release that raises only the fourth is still a newer
# package: 1.1.0.0 is 1.1.0, 1.1.0.1 is 1.1.1, 1.1.2.3 is 1.1.203.
function(addrpeek_msi_version out)
  set(_tweak 0)
  if(PROJECT_VERSION_TWEAK)
    set(_tweak ${PROJECT_VERSION_TWEAK})
  endif()
  math(EXPR _build "${PROJECT_VERSION_PATCH} * 100 + ${_tweak}")
  if(PROJECT_VERSION_MAJOR GREATER 255 OR PROJECT_VERSION_MINOR GREATER 255 OR _tweak GREATER 99
     OR _build GREATER 65535)
    message(FATAL_ERROR "version ${PROJECT_VERSION} has no Windows Installer version: the major "
                        "and minor fields must be at most 255, the fourth at most 99 and the "
                        "third times 100 plus the fourth at most 65535")
  endif()
  set(${out} "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${_build}" PARENT_SCOPE)
endfunction()

function(addrpeek_windows_installer_files)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_system win64)
    set(ADDRPEEK_MSI_ARCHITECTURE x64)
    set(ADDRPEEK_MSI_PLATFORM x64)
    set(ADDRPEEK_MSI_PROGRAM_FILES ProgramFiles64Folder)
    set(ADDRPEEK_MSI_WIN64 yes)
  else()
    set(_system win32)
    set(ADDRPEEK_MSI_ARCHITECTURE x86)
    set(ADDRPEEK_MSI_PLATFORM Intel)
    set(ADDRPEEK_MSI_PROGRAM_FILES ProgramFilesFolder)
    set(ADDRPEEK_MSI_WIN64 no)
  endif()
  set(_name "${ADDRPEEK_MSI_ARCHITECTURE} ${PROJECT_VERSION}")
  set(ADDRPEEK_MSI_UPGRADE_CODE ${_upgrade_code})
  string(UUID ADDRPEEK_MSI_PRODUCT_CODE NAMESPACE ${_namespace} NAME "product ${_name}" TYPE SHA1 UPPER)
  string(UUID _package_code NAMESPACE ${_namespace} NAME "package ${_name}" TYPE SHA1 UPPER)
  # The component of the folder's registry value and PATH entry keeps its code from version to
  # version: it is the same folder's. (wixl names the code of each file's component from its path.)
  string(UUID ADDRPEEK_MSI_COMPONENT_CODE NAMESPACE ${_namespace}
    NAME "path component ${ADDRPEEK_MSI_ARCHITECTURE}" TYPE SHA1 UPPER)
  addrpeek_msi_version(ADDRPEEK_MSI_VERSION)
  # The language of the program's version resource, for the File table: the string table's first
  # four hexadecimal digits.
  string(SUBSTRING "${ADDRPEEK_STRING_TABLE}" 0 4 _language)
  math(EXPR _language "0x${_language}")
  set(ADDRPEEK_MSI_BOM "addrpeek-${PROJECT_VERSION}-${_system}.cdx.json")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/addrpeek.wxs.in
    ${PROJECT_BINARY_DIR}/addrpeek.wxs @ONLY)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/release.sh CONTENT
"ADDRPEEK_VERSION=${PROJECT_VERSION}
ADDRPEEK_RELEASE_EPOCH=${ADDRPEEK_RELEASE_EPOCH}
ADDRPEEK_ARTIFACT=addrpeek-${PROJECT_VERSION}-${_system}
ADDRPEEK_MSI_PLATFORM=${ADDRPEEK_MSI_PLATFORM}
ADDRPEEK_MSI_WIN64=${ADDRPEEK_MSI_WIN64}
ADDRPEEK_MSI_LANGUAGE=${_language}
ADDRPEEK_MSI_SUMMARY=(Addrpeek \"${ADDRPEEK_PACKAGE_VENDOR}\" \"${ADDRPEEK_MSI_PLATFORM};1033\" \"{${_package_code}}\")
")
endfunction()
