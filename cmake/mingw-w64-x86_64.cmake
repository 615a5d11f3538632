# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers, the posix thread model (the one
# std::thread and std::mutex need). Libraries, headers and CMake packages are looked up only under the
# mingw-w64 root and the folders the build adds to CMAKE_FIND_ROOT_PATH (the cross-built Qt and
# GoogleTest); programs are the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELKOMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELKOMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELKOMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELKOMO_MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${ZELKOMO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build's test programs run under Wine, through tools/wine-run.sh (a Wine prefix per run, the
# DLLs' folders of the build on the path). The copy of this file kept beside the cross-built Qt has no
# tools/ folder beside it, and runs nothing.
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh")
endif()
