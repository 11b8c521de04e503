# What every Linux cross build shares, for a toolchain file that sets ADDRPEEK_TRIPLET and
# ADDRPEEK_QEMU: Debian's cross compiler for the triplet, its libraries under /usr/<triplet>, and
# qemu-user to run what the build and the tests start (Debian: qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${ADDRPEEK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ADDRPEEK_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ADDRPEEK_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ADDRPEEK_QEMU} -L /usr/${ADDRPEEK_TRIPLET})
