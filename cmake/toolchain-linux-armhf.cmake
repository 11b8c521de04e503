# Cross build for 32-bit ARM (hard float) Linux, with Debian's cross compiler
# (package g++-arm-linux-gnueabihf).
set(CMAKE_SYSTEM_PROCESSOR armv7)
set(ADDRPEEK_TRIPLET arm-linux-gnueabihf)
set(ADDRPEEK_QEMU qemu-arm)
set(ADDRPEEK_DEB_ARCHITECTURE armhf)
set(ADDRPEEK_RPM_ARCHITECTURE armv7hl)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
