# `cmake --install build --prefix P`: the runtime as a package others build
# programs on. P/include/vazizuvo/ (the public headers), P/lib/ (the static
# libraries), P/lib/cmake/VazizuvoRuntime/ (find_package(VazizuvoRuntime):
# the targets Vazizuvo::runtime, ::runtime_platform, ::runtime_headless,
# ::runtime_capture and ::recorder, and vazizuvo_add_program) and P/lib/pkgconfig/
# (vazizuvo-runtime.pc for a program's window build, vazizuvo-recorder.pc
# for its recorder).
include(CMakePackageConfigHelpers)

set(VAZIZUVO_INSTALLED_LIBRARIES runtime platform_standard_c platform_backend platform_headless
  runtime_capture recorder recorder_options)
foreach(library ${VAZIZUVO_INSTALLED_LIBRARIES})
  # Installed beside other projects' libraries: named as this project's.
  set_target_properties(${library} PROPERTIES OUTPUT_NAME vazizuvo_${library})
endforeach()
install(TARGETS ${VAZIZUVO_INSTALLED_LIBRARIES} runtime_platform runtime_headless
  EXPORT VazizuvoRuntimeTargets ARCHIVE DESTINATION lib)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/vazizuvo DESTINATION include)

set(package_dir lib/cmake/VazizuvoRuntime)
install(EXPORT VazizuvoRuntimeTargets NAMESPACE Vazizuvo:: DESTINATION ${package_dir})

# The pkg-config modules the libraries link, as NAME=module: the package
# config finds them again as PkgConfig::NAME, and the .pc files require them.
set(VAZIZUVO_RUNTIME_MODULES OPENAL=openal MPG123=libmpg123 SPEEXDSP=speexdsp JPEG=libjpeg
  HWY=libhwy)
set(VAZIZUVO_WINDOW_MODULES GLEW=glew SDL2=sdl2 X11=x11)
set(VAZIZUVO_RECORDER_MODULES ISAL=libisal)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VazizuvoRuntimeConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/VazizuvoRuntimeConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/VazizuvoRuntimeConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/VazizuvoRuntimeConfig.cmake
  ${CMAKE_BINARY_DIR}/package/VazizuvoRuntimeConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/VazizuvoProgram.cmake DESTINATION ${package_dir})

# pkg-config: the modules required, and the libraries that come as files.
function(_vazizuvo_modules out)
  set(modules)
  foreach(entry ${ARGN})
    string(REGEX REPLACE "^[^=]*=" "" module ${entry})
    list(APPEND modules ${module})
  endforeach()
  list(JOIN modules " " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()
_vazizuvo_modules(VAZIZUVO_PC_RUNTIME_REQUIRES ${VAZIZUVO_RUNTIME_MODULES})
_vazizuvo_modules(VAZIZUVO_PC_WINDOW_REQUIRES ${VAZIZUVO_WINDOW_MODULES})
_vazizuvo_modules(VAZIZUVO_PC_RECORDER_REQUIRES ${VAZIZUVO_RECORDER_MODULES})
set(VAZIZUVO_PC_RUNTIME_FILES "${LODEPNG_LIBRARY} ${STB_LIBRARY}")
set(VAZIZUVO_PC_WINDOW_FILES "${GLUT_LIBRARY} ${GLU_LIBRARY} ${GL_LIBRARY}")
foreach(module runtime recorder)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vazizuvo-${module}.pc.in
    ${CMAKE_BINARY_DIR}/package/vazizuvo-${module}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package/vazizuvo-${module}.pc DESTINATION lib/pkgconfig)
endforeach()
