# Cross build for 64-bit big-endian IBM Z Linux, with Debian's cross compiler
# (package g++-s390x-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(ADDRPEEK_TRIPLET s390x-linux-gnu)
set(ADDRPEEK_QEMU qemu-s390x)
set(ADDRPEEK_DEB_ARCHITECTURE s390x)
set(ADDRPEEK_RPM_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
