# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix thread
# model, so std::thread and std::mutex work and winpthreads links statically).
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-windows-x86_64.cmake \
#     -DWINDOWS_DEPENDENCIES=<prefix printed by tools/windows/build_dependencies.sh>
# Without WINDOWS_DEPENDENCIES only MinGW's own headers and libraries are found,
# which is what the dependency build itself needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# try_compile projects read this file again: hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WINDOWS_DEPENDENCIES)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(WINDOWS_DEPENDENCIES)
  list(APPEND CMAKE_FIND_ROOT_PATH ${WINDOWS_DEPENDENCIES})
endif()
# Programs run on the build machine; libraries, headers and packages are the
# target's only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run through Wine.
find_program(WINDOWS_WINE wine)
if(WINDOWS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINDOWS_WINE})
endif()
