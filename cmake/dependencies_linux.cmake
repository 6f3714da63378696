# The Linux build's dependencies, every one from a Debian package; see the
# package list in ./run.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(HWY REQUIRED IMPORTED_TARGET libhwy)
find_library(GLUT_LIBRARY glut REQUIRED)
find_library(GL_LIBRARY GL REQUIRED)
find_library(GLU_LIBRARY GLU REQUIRED)
find_library(LODEPNG_LIBRARY lodepng REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
if(RUNTIME_TESTS)
  # The tests' own: GoogleTest, and XTest for the keys end-to-end tests type.
  find_package(GTest REQUIRED)
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
endif()
if(RUNTIME_BENCH)
  find_package(benchmark REQUIRED)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()

# The guards in runtime/image/picture/stb_guard*.cpp stop inputs that make
# this very release of stb_image go wrong. Another release may have fixed
# those faults or brought new ones, so it stops the build until the guards
# have been looked at again and this version moved on.
set(STB_IMAGE_GUARDED_VERSION "2.27")
find_file(STB_IMAGE_HEADER stb_image.h PATH_SUFFIXES stb REQUIRED)
file(STRINGS ${STB_IMAGE_HEADER} STB_IMAGE_BANNER LIMIT_COUNT 1 REGEX "stb_image - v[0-9.]+")
string(REGEX MATCH "v([0-9.]+)" STB_IMAGE_VERSION_MATCH "${STB_IMAGE_BANNER}")
if(NOT CMAKE_MATCH_1 STREQUAL STB_IMAGE_GUARDED_VERSION)
  message(FATAL_ERROR
    "stb_image is version '${CMAKE_MATCH_1}' (${STB_IMAGE_HEADER}); the decoder guards in "
    "runtime/image/picture/stb_guard*.cpp were written for ${STB_IMAGE_GUARDED_VERSION}. "
    "Check each guard against the new release, then update STB_IMAGE_GUARDED_VERSION.")
endif()
