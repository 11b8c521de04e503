# Cross build for 32-bit x86 Linux, with Debian's cross compiler
# (package g++-i686-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ADDRPEEK_TRIPLET i686-linux-gnu)
set(ADDRPEEK_QEMU qemu-i386)
set(ADDRPEEK_DEB_ARCHITECTURE i386)
set(ADDRPEEK_RPM_ARCHITECTURE i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
