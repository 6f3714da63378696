# The libraries of the browser build, from the prefix given as
# WEB_DEPENDENCIES (printed by tools/web/build_dependencies.sh). They get the
# target and variable names the Linux build takes from pkg-config, so the
# runtime's own lists stay the same for every platform. OpenAL, WebGL and
# html5.h come with Emscripten itself.
if(NOT WEB_DEPENDENCIES OR NOT IS_DIRECTORY "${WEB_DEPENDENCIES}/include")
  message(FATAL_ERROR "WEB_DEPENDENCIES must name the prefix printed by "
    "tools/web/build_dependencies.sh (got '${WEB_DEPENDENCIES}')")
endif()

find_package(Threads REQUIRED)

# web_library(TARGET LIBRARY): an imported target for a static library of the
# prefix, never one of the build machine.
function(web_library target library)
  string(MAKE_C_IDENTIFIER "WEB_${library}" cache_name)
  find_library(${cache_name} NAMES ${library}
    PATHS "${WEB_DEPENDENCIES}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE "${WEB_DEPENDENCIES}/include")
  target_link_libraries(${target} INTERFACE "${${cache_name}}")
endfunction()

web_library(PkgConfig::MPG123 mpg123)
web_library(PkgConfig::SPEEXDSP speexdsp)
web_library(PkgConfig::JPEG jpeg)
web_library(PkgConfig::HWY hwy)
web_library(web_lodepng lodepng)
web_library(web_stb stb)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
target_link_options(PkgConfig::OPENAL INTERFACE -lopenal)

set(LODEPNG_LIBRARY web_lodepng)
set(STB_LIBRARY web_stb)
