# The static Linux program: on musl where it is installed, on glibc otherwise, hardened alike.
#
# On musl it is built by the same compiler, pointed at musl's headers, start files and
# C library by the specs file that Debian's musl packages install (musl-tools, and musl-dev for
# other architectures). The tool needs nothing of libstdc++ beyond header templates (it allocates
# with malloc and throws nothing), so libstdc++'s headers are used and its library is never
# linked; the program is linked by the C driver, which makes any call into libstdc++ a link error.
#
# ADDRPEEK_MUSL: ON requires musl; OFF, the default, always builds on glibc; AUTO, which the
# developers' presets ask for, builds on musl when it is installed and on glibc otherwise, saying
# so. Dynamic and sanitized builds are always glibc.

set(ADDRPEEK_MUSL OFF CACHE STRING "Build the static Linux program on musl: AUTO, ON or OFF")
set_property(CACHE ADDRPEEK_MUSL PROPERTY STRINGS AUTO ON OFF)
if(NOT ADDRPEEK_MUSL MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "ADDRPEEK_MUSL is '${ADDRPEEK_MUSL}'; it takes AUTO, ON or OFF")
endif()

# musl's name for the target: Debian's musl triplets differ from the GNU ones for x86 and ARM.
if(NOT ADDRPEEK_MUSL_TRIPLET)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
    set(ADDRPEEK_MUSL_TRIPLET i386-linux-musl)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
    set(ADDRPEEK_MUSL_TRIPLET arm-linux-musleabihf)
  else()
    set(ADDRPEEK_MUSL_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-linux-musl)
  endif()
endif()
set(ADDRPEEK_MUSL_SPECS /usr/lib/${ADDRPEEK_MUSL_TRIPLET}/musl-gcc.specs)
if(ADDRPEEK_MUSL_TRIPLET STREQUAL "x86_64-linux-musl")
  set(_musl_package musl-tools)
else()
  set(_musl_package "musl-tools and musl-dev for the target's architecture")
endif()

# A static program without sanitizers: the kind that ships, hardened alike on either C library.
set(ADDRPEEK_STATIC_LINUX OFF)
if(ADDRPEEK_STATIC AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(ADDRPEEK_STATIC_LINUX ON)
endif()

# Whether glibc can start a static-pie program: Debian's glibc for 32-bit ARM and for s390x has no
# rcrt1.o, and there a glibc program is linked at a fixed address instead.
if(ADDRPEEK_STATIC_LINUX)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -static-pie ADDRPEEK_GLIBC_STATIC_PIE)
endif()

set(ADDRPEEK_USE_MUSL OFF)
if(NOT ADDRPEEK_STATIC_LINUX OR ADDRPEEK_MUSL STREQUAL "OFF")
  # The program is built on the system's own C library.
elseif(EXISTS ${ADDRPEEK_MUSL_SPECS} AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ADDRPEEK_USE_MUSL ON)
elseif(ADDRPEEK_MUSL STREQUAL "ON")
  message(FATAL_ERROR "This build needs musl (${ADDRPEEK_MUSL_SPECS} and GCC). On Debian, install "
                      "${_musl_package}; or configure with -DADDRPEEK_MUSL=OFF for glibc.")
else()
  message(NOTICE "addrpeek: musl not found, building the static program on glibc; "
                 "install ${_musl_package} (Debian) for the smaller, faster musl program.")
endif()

if(ADDRPEEK_USE_MUSL)
  enable_language(C)
  # libstdc++'s own header folders, from the compiler's search list.
  set(_cxx_headers "")
  foreach(_dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(_dir MATCHES "/c\\+\\+/")
      list(APPEND _cxx_headers "SHELL:-isystem ${_dir}")
    endif()
  endforeach()
  # libstdc++'s configuration asks glibc's version through a macro musl does not have.
  set(ADDRPEEK_MUSL_COMPILE_OPTIONS -specs=${ADDRPEEK_MUSL_SPECS} -nostdinc++ ${_cxx_headers}
    "-D__GLIBC_PREREQ(major,minor)=0")
  # CMake names the C++ run-time's libraries when the C driver links C++ objects; the program
  # must link none of them. (Targets linked by the C++ driver get them from the driver itself.)
  set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")

  # A static position-independent executable: musl's rcrt1.o relocates the program wherever the
  # kernel loads it. musl's specs file always starts a program with Scrt1.o and links it as
  # dynamic; a second specs file, read after it, replaces those two parts for such a link.
  set(_musl_lib /usr/lib/${ADDRPEEK_MUSL_TRIPLET})
  if(NOT EXISTS ${_musl_lib}/rcrt1.o)
    message(FATAL_ERROR "${_musl_lib}/rcrt1.o is missing: this musl cannot start a static-pie "
                        "program (install ${_musl_package})")
  endif()
  string(CONCAT _specs
    "*startfile:\n${_musl_lib}/rcrt1.o ${_musl_lib}/crti.o crtbeginS.o%s\n\n"
    "*link:\n-nostdlib -static -pie --no-dynamic-linker -z text\n\n")
  set(ADDRPEEK_STATIC_PIE_SPECS ${PROJECT_BINARY_DIR}/static-pie.specs)
  file(CONFIGURE OUTPUT ${ADDRPEEK_STATIC_PIE_SPECS} CONTENT "${_specs}" @ONLY)
endif()

# Builds `target` against musl: its compilation and, for an executable, a static link.
function(addrpeek_musl_code target)
  target_compile_options(${target} PRIVATE ${ADDRPEEK_MUSL_COMPILE_OPTIONS})
  # Tools that read the compile commands (clang-tidy) take each source's glibc build, not this.
  set_target_properties(${target} PROPERTIES EXPORT_COMPILE_COMMANDS OFF)
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "EXECUTABLE")
    return()
  endif()
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  # musl's specs file leaves out the build ID that GCC's own link gives every program; packaging
  # tools and debuggers name a program by it.
  target_link_options(${target} PRIVATE -static -specs=${ADDRPEEK_MUSL_SPECS} LINKER:--build-id)
endfunction()

# Hardens `target`, a static program or its code, as distributions build their own programs: code
# that can run at any address, a stack protector in every function with an array or an address
# taken, and, for an executable, a static-pie link whose file marks its relocated data to be made
# read-only at start (full RELRO) and a stack that cannot execute. MUSL links on musl, whose
# start-up, unlike glibc's, does not act on the RELRO mark; FIXED_ADDRESS links the same code at a
# fixed address instead, for the benchmark's comparison, as a glibc without static-pie does.
function(addrpeek_static_hardening target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "MUSL;FIXED_ADDRESS" "" "")
  target_compile_options(${target} PRIVATE -fPIE -fstack-protector-strong)
  get_target_property(_type ${target} TYPE)
  if(NOT _type STREQUAL "EXECUTABLE")
    return()
  endif()
  if(_arg_FIXED_ADDRESS OR NOT (_arg_MUSL OR ADDRPEEK_GLIBC_STATIC_PIE))
    target_link_options(${target} PRIVATE -static)
  elseif(_arg_MUSL)
    target_link_options(${target} PRIVATE -specs=${ADDRPEEK_STATIC_PIE_SPECS})
  else()
    target_link_options(${target} PRIVATE -static-pie)
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now,-z,noexecstack)
endfunction()
