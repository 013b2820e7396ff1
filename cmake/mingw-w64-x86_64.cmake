# Cross-builds a native 64-bit Windows program with Debian's MinGW-w64 (POSIX thread model), as one
# static executable that needs no runtime DLLs; built programs and tests run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORNSTRIP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORNSTRIP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORNSTRIP_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORNSTRIP_MINGW_PREFIX}-windres)

# Only the cross tools' own libraries and headers, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VORNSTRIP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in, so the .exe runs on any Windows as it is.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs what the build made (the tests, and GoogleTest's listing of them) in a prefix of the
# build tree's own, so neither a user's ~/.wine nor its first-run set-up is ever touched, and
# without Wine's debug channels, whose messages would mix into the programs' output.
find_program(VORNSTRIP_WINE NAMES wine wine64)
if(VORNSTRIP_WINE)
  set(VORNSTRIP_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${VORNSTRIP_WINE_PREFIX} WINEDEBUG=-all ${VORNSTRIP_WINE})
endif()
