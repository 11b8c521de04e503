# Cross build for 64-bit ARM Linux, with Debian's cross compiler
# (package g++-aarch64-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ADDRPEEK_TRIPLET aarch64-linux-gnu)
set(ADDRPEEK_QEMU qemu-aarch64)
set(ADDRPEEK_DEB_ARCHITECTURE arm64)
set(ADDRPEEK_RPM_ARCHITECTURE aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
