# Cross-build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads
# variant); programs built here run under wine64 for the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_kelvra_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_kelvra_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_kelvra_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_kelvra_mingw}-windres)

# Libraries and headers only from the MinGW root; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_kelvra_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (libgcc, libstdc++, winpthread) are linked in, so the
# DLL and the programs need nothing beyond the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Programs built here (the packer making kelvra.dat, the test programs) run
# through wine64, in a Wine prefix of the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../windows/wine-run.sh)
