# Cross toolchain for the shipped plug-in library: the win32 thread variant,
# which links no thread library. The posix variant's thread library imports
# GetTickCount64, which Windows XP lacks; the plug-in uses no threads.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
