# The platform switch: RUNTIME_PLATFORM picks the system the programs are
# built for, and this file alone says what that choice brings: the
# dependencies, the backend folders under runtime/platform/ the programs
# link, what a program file needs there, and which of the tools and tests
# can build and run. Every other CMake file asks these variables, never
# which system it builds for; a new platform is one more branch here and
# one more backend folder.
#
# What each branch sets:
#   PLATFORM_BACKEND_FOLDERS   folders under runtime/platform/ whose sources
#                              make the programs' backend (window library
#                              backend included)
#   PLATFORM_BACKEND_LIBRARIES what those sources call
#   PLATFORM_FILE_SOURCES      whole-file reading, part of the backend (also
#                              from another backend's folder), which the
#                              headless backend (tests, recording) shares
#   PLATFORM_LINK_OPTIONS      for every program on the platform backend
#   PLATFORM_PROGRAM_KIND      add_executable's kind for a program (WIN32 for
#                              a GUI-subsystem program), or empty
#   PLATFORM_PROGRAM_TAKES_RESOURCES ON where a program file carries its
#                              resources (icon, version, manifest)
#   PLATFORM_PROGRAM_LIBRARIES shared libraries that travel beside the program
#   PLATFORM_PROGRAM_TAKES_PAGE ON where a browser runs a program from its
#                              page, copied beside it
#   PLATFORM_HOST_TOOLS        ON where the build machine runs what it builds:
#                              the recorder, tools, benchmarks, fuzzers and
#                              the end-to-end tests on a private X server
#   PLATFORM_TEST_FIFOS        ON where unit tests can make FIFOs
#   PLATFORM_GTEST_SOURCES     GoogleTest's sources, where it must be compiled
#                              for the target; empty to use the installed one
#   PLATFORM_TEST_EMULATOR     what runs the target's test programs here
#   PLATFORM_PACKAGE_TEST      ON where the package a user receives is packed
#                              and checked as a test
#   PLATFORM_AUDIO_LOOPBACK    ON where the OpenAL library can mix into memory
#                              (OpenAL Soft's loopback device)
#   PLATFORM_TEST_LINK_OPTIONS for the test programs
#   PLATFORM_TEST_AUDIO_DEVICE ON where OpenAL opens a device for the unit
#                              tests (OpenAL Soft's null driver)
#   PLATFORM_PORTABLE_SOUND_DECODERS
#                              ON where mpg123 and speexdsp run their
#                              portable C, not the x86-64 vector code: their
#                              float rounding moves a few samples by one step
#   PLATFORM_E2E_PROGRAMS      ON where the small programs the end-to-end
#                              tests drive are built on the platform backend
#   PLATFORM_STANDALONE_BENCH  ON where Google Benchmark is not built for the
#                              target: a self-timed program of the blend
#                              kernels (bench/standalone/) stands in, run
#                              through PLATFORM_TEST_EMULATOR
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(platform_default win32)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
  set(platform_default web)
else()
  set(platform_default x11)
endif()
set(RUNTIME_PLATFORM ${platform_default} CACHE STRING
  "The system the programs are built for: x11 (Linux desktop), win32 (64-bit Windows) or web (a browser, through Emscripten)")
set_property(CACHE RUNTIME_PLATFORM PROPERTY STRINGS x11 win32 web)

set(PLATFORM_LINK_OPTIONS "")
set(PLATFORM_PROGRAM_KIND "")
set(PLATFORM_PROGRAM_TAKES_RESOURCES OFF)
set(PLATFORM_PROGRAM_LIBRARIES "")
set(PLATFORM_PROGRAM_TAKES_PAGE OFF)
set(PLATFORM_HOST_TOOLS OFF)
set(PLATFORM_TEST_FIFOS OFF)
set(PLATFORM_GTEST_SOURCES "")
set(PLATFORM_TEST_EMULATOR "")
set(PLATFORM_PACKAGE_TEST OFF)
set(PLATFORM_AUDIO_LOOPBACK ON)
set(PLATFORM_TEST_LINK_OPTIONS "")
set(PLATFORM_TEST_AUDIO_DEVICE ON)
set(PLATFORM_PORTABLE_SOUND_DECODERS OFF)
set(PLATFORM_E2E_PROGRAMS ON)
set(PLATFORM_STANDALONE_BENCH OFF)

if(RUNTIME_PLATFORM STREQUAL "x11")
  include(${CMAKE_CURRENT_LIST_DIR}/dependencies_linux.cmake)
  # The window through freeglut on X11; the message boxes through SDL2;
  # processes, threads, the clock and the requests to end through POSIX.
  set(PLATFORM_BACKEND_FOLDERS glut x11 sdl posix)
  set(PLATFORM_BACKEND_LIBRARIES
    Threads::Threads PkgConfig::GLEW ${GLUT_LIBRARY} ${GLU_LIBRARY} ${GL_LIBRARY}
    PkgConfig::SDL2 PkgConfig::X11)
  set(PLATFORM_FILE_SOURCES posix/read_file.cpp)
  set(PLATFORM_HOST_TOOLS ON)
  set(PLATFORM_TEST_FIFOS ON)

elseif(RUNTIME_PLATFORM STREQUAL "win32")
  include(${CMAKE_CURRENT_LIST_DIR}/dependencies_windows.cmake)
  # 64-bit Windows only keeps the stack 16-byte aligned, and GCC cannot align
  # the 32- and 64-byte AVX spill slots there: an aligned move to one faults.
  # Debian's MinGW compiler already emits unaligned moves for them; this
  # assembler option turns every aligned vector move into an unaligned one,
  # so the vector kernels stay safe whichever MinGW GCC builds them.
  add_compile_options(-Wa,-muse-unaligned-vector-move)
  # Programs carry their own C++ runtime, libgcc and threads library, so no
  # compiler DLL has to travel beside them.
  add_link_options(-static)
  set(PLATFORM_BACKEND_FOLDERS glut win32)
  set(PLATFORM_BACKEND_LIBRARIES
    Threads::Threads PkgConfig::GLEW ${GLUT_LIBRARY} ${GLU_LIBRARY} ${GL_LIBRARY} user32 gdi32)
  # Names in UTF-16 through the wide Windows calls.
  set(PLATFORM_FILE_SOURCES win32/read_file.cpp win32/wide_text.cpp)
  # Everything but the two replaceable DLLs (OpenAL Soft and mpg123, linked
  # through their import libraries) goes into the program.
  set(PLATFORM_LINK_OPTIONS -static -static-libgcc -static-libstdc++)
  # A GUI-subsystem program (no console window opens with it) with its icon,
  # version information and manifest.
  set(PLATFORM_PROGRAM_KIND WIN32)
  set(PLATFORM_PROGRAM_TAKES_RESOURCES ON)
  set(PLATFORM_PROGRAM_LIBRARIES
    ${WINDOWS_DEPENDENCIES}/bin/OpenAL32.dll ${WINDOWS_DEPENDENCIES}/bin/libmpg123-0.dll)
  # GoogleTest compiled from the sources Debian's googletest package
  # installs: libgtest-dev's libraries are built for the build machine.
  set(PLATFORM_GTEST_SOURCES /usr/src/googletest/googletest)
  # Test programs run under Wine through this wrapper: a Wine prefix of the
  # build folder, the dependency DLLs on the search path, the exit code
  # passed on.
  if(WINDOWS_WINE)
    set(PLATFORM_TEST_EMULATOR ${PROJECT_SOURCE_DIR}/tools/windows/wine_run.sh
      ${CMAKE_BINARY_DIR}/wine ${WINDOWS_DEPENDENCIES}/bin)
  endif()
  set(PLATFORM_PACKAGE_TEST ON)

elseif(RUNTIME_PLATFORM STREQUAL "web")
  include(${CMAKE_CURRENT_LIST_DIR}/dependencies_web.cmake)
  # Every object is built for shared memory: wasm-ld refuses to link one
  # built without atomics into a threaded program. WASM SIMD128 is the one
  # vector target the blend kernels have there.
  add_compile_options(-pthread -msimd128)
  add_link_options(-pthread)
  # The page owns the main thread; the runtime's threads are web workers
  # started ahead (one for each thread the program starts, the end-signal
  # watch included), since a worker can only start while the main thread
  # is free. The runtime stays alive when main returns, and its end is the
  # page's to carry out (the program's end is reported to it).
  set(PLATFORM_BACKEND_FOLDERS web)
  set(PLATFORM_BACKEND_LIBRARIES Threads::Threads)
  set(PLATFORM_FILE_SOURCES posix/read_file.cpp)
  # Four workers: the program, timer, housekeeping and end-signal threads.
  # The page writes the media into the virtual file system before main.
  set(PLATFORM_LINK_OPTIONS
    -sPTHREAD_POOL_SIZE=4 -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=1073741824 -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sENVIRONMENT=web,worker -sFORCE_FILESYSTEM=1
    -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
    -lhtml5 -lGL -lopenal)
  set(PLATFORM_PROGRAM_TAKES_PAGE ON)
  set(PLATFORM_AUDIO_LOOPBACK OFF)
  # GoogleTest compiled for wasm from Debian's googletest sources; the test
  # programs run under node with main on a worker (so the node thread stays
  # free to start threads) and the build machine's files through node's own
  # file system.
  set(PLATFORM_GTEST_SOURCES /usr/src/googletest/googletest)
  set(PLATFORM_TEST_LINK_OPTIONS
    -sPROXY_TO_PTHREAD -sEXIT_RUNTIME=1 -sNODERAWFS=1 -sINITIAL_MEMORY=268435456
    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2147483648 -sPTHREAD_POOL_SIZE=8
    -sENVIRONMENT=node -lopenal)
  set(PLATFORM_TEST_EMULATOR ${PROJECT_SOURCE_DIR}/tools/web/node_run.sh)
  # The browser's OpenAL plays through a page's AudioContext, which node has
  # not; the end-to-end tests drive the page itself, not small programs.
  set(PLATFORM_TEST_AUDIO_DEVICE OFF)
  # Built from source with their portable C (tools/web/build_dependencies.sh).
  set(PLATFORM_PORTABLE_SOUND_DECODERS ON)
  set(PLATFORM_E2E_PROGRAMS OFF)
  set(PLATFORM_STANDALONE_BENCH ON)

else()
  message(FATAL_ERROR "RUNTIME_PLATFORM is '${RUNTIME_PLATFORM}'; it must be x11, win32 or web")
endif()
