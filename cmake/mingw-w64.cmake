# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KH_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KH_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KH_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KH_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KH_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests of this build run through Wine (see scripts/wine-run).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
