# Cross-building the 64-bit Windows programs with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread
# needs; zlib from libz-mingw-w64-dev).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TABWERK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TABWERK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TABWERK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TABWERK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TABWERK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beyond the system's own: the C++ runtime,
# libgcc and winpthread linked in; zlib's static archive over its import
# library. No link time stamp in the PE header, so that two builds of one
# commit give the same program file.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(ZLIB_USE_STATIC_LIBS ON)
