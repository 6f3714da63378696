# The libraries of the Windows build, from the prefix given as
# WINDOWS_DEPENDENCIES (see cmake/toolchain-windows-x86_64.cmake). They get
# the target and variable names the Linux build takes from pkg-config, so the
# runtime's own lists stay the same for both.
#
# The prefix's .pc files are not used: freeglut's names the wrong library and
# GLEW's requires a GLU package MinGW does not have.
if(NOT WINDOWS_DEPENDENCIES OR NOT IS_DIRECTORY "${WINDOWS_DEPENDENCIES}/include")
  message(FATAL_ERROR "WINDOWS_DEPENDENCIES must name the prefix printed by "
    "tools/windows/build_dependencies.sh (got '${WINDOWS_DEPENDENCIES}')")
endif()

# Static libraries and the DLL import libraries built here, never a library
# of the build machine.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a)
find_package(Threads REQUIRED)

# windows_library(TARGET LIBRARY [DEFINES...] [SYSTEM libs...]): an imported
# target for LIBRARY in the prefix with the definitions its headers need to
# pick static linkage and the Windows libraries it calls.
function(windows_library target library)
  cmake_parse_arguments(ARG "" "" "DEFINES;SYSTEM" ${ARGN})
  string(MAKE_C_IDENTIFIER "WINDOWS_${library}" cache_name)
  find_library(${cache_name} NAMES ${library}
    PATHS "${WINDOWS_DEPENDENCIES}/lib" NO_DEFAULT_PATH REQUIRED)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE "${WINDOWS_DEPENDENCIES}/include")
  target_link_libraries(${target} INTERFACE "${${cache_name}}" ${ARG_SYSTEM})
  target_compile_definitions(${target} INTERFACE ${ARG_DEFINES})
endfunction()

windows_library(PkgConfig::GLEW glew32 DEFINES GLEW_STATIC SYSTEM opengl32)
# The two LGPL libraries are DLLs beside the program, linked through their
# import libraries, so a user can replace them.
windows_library(PkgConfig::OPENAL OpenAL32 SYSTEM ole32 uuid avrt winmm)
windows_library(PkgConfig::MPG123 mpg123 SYSTEM shlwapi)
windows_library(PkgConfig::SPEEXDSP speexdsp)
windows_library(PkgConfig::JPEG jpeg)
windows_library(PkgConfig::HWY hwy)
windows_library(windows_freeglut freeglut_static DEFINES FREEGLUT_STATIC
  SYSTEM glu32 opengl32 gdi32 winmm)
windows_library(windows_lodepng lodepng)
windows_library(windows_stb stb)

set(GLUT_LIBRARY windows_freeglut)
set(GLU_LIBRARY glu32)
set(GL_LIBRARY opengl32)
set(LODEPNG_LIBRARY windows_lodepng)
set(STB_LIBRARY windows_stb)
