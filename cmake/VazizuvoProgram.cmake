# vazizuvo_add_program: one call gives a program written on the runtime all
# its forms.
#
#   vazizuvo_add_program(NAME
#     SCRIPT function            the script: void function() at namespace scope
#     SOURCES file...            the script's sources (no main: it is made here)
#     [MEDIA file...]            pictures and sounds, found beside the program
#     [WINDOWS_RESOURCES file...] [WINDOWS_RESOURCE_DEPENDS file...]
#                                the Windows program file's resources (icon,
#                                version, manifest) and what they read
#     [PAGE_FILES file...])      the page that runs the program in a browser
#
# It makes NAME_script (a library of SOURCES, which tests can link), NAME
# (the program on the platform's window, sound and keys, with the media, the
# shared libraries that travel with it and, in the browser build, its page
# beside it) and, where the platform records, NAME-record (the program on a
# virtual clock without a window, writing its frames, sound and video; the
# options of vazizuvo/recording.h). FOLDER/programs/NAME.txt lists what a
# packer ships of it, and the target vazizuvo_programs builds every program.
#
# Works in the runtime's own tree and against the installed package alike:
# it names the runtime's targets by their Vazizuvo:: names and reads the
# platform's facts from these variables:
#   VAZIZUVO_PROGRAM_KIND        add_executable's kind (WIN32 for a GUI program)
#   VAZIZUVO_PROGRAM_LIBRARIES   shared libraries copied beside each program
#   VAZIZUVO_TAKES_RESOURCES     the program file carries WINDOWS_RESOURCES
#   VAZIZUVO_TAKES_PAGE          the program runs in a page (PAGE_FILES)
#   VAZIZUVO_RECORDING           NAME-record can be built

# Copies file to destination once per build, whichever program asks first;
# the programs after it wait for that copy. Appends the target that makes the
# copy to the list named by owners_var.
function(_vazizuvo_copy_beside name file destination owners_var)
  get_filename_component(file ${file} ABSOLUTE)
  get_property(owner GLOBAL PROPERTY "VAZIZUVO_COPY:${destination}")
  get_property(source GLOBAL PROPERTY "VAZIZUVO_COPY_SOURCE:${destination}")
  if(owner)
    if(NOT source STREQUAL file)
      message(FATAL_ERROR "${name}: ${destination} is already ${source}, not ${file}")
    endif()
    set(${owners_var} ${${owners_var}} ${owner} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(file_name ${file} NAME)
  string(MAKE_C_IDENTIFIER "${name}_copy_${file_name}" copy_target)
  get_filename_component(folder ${destination} DIRECTORY)
  add_custom_command(
    OUTPUT ${destination}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${destination}
    DEPENDS ${file}
    COMMENT "Copying ${file_name} beside ${name}")
  add_custom_target(${copy_target} DEPENDS ${destination})
  set_property(GLOBAL PROPERTY "VAZIZUVO_COPY:${destination}" ${copy_target})
  set_property(GLOBAL PROPERTY "VAZIZUVO_COPY_SOURCE:${destination}" ${file})
  set(${owners_var} ${${owners_var}} ${copy_target} PARENT_SCOPE)
endfunction()

# The entry of one form of the program: main hands the script to start.
function(_vazizuvo_write_main path header start script)
  string(CONFIGURE [=[
// Made by vazizuvo_add_program: the entry of the program.
#include <vazizuvo/@header@>

void @script@();

int main(int argc, char** argv)
{
    @start@(argc, argv, @script@);
}
]=] text @ONLY)
  # Written only when changed, so that a new configure rebuilds nothing.
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

function(vazizuvo_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 PROGRAM ""
    "SCRIPT" "SOURCES;MEDIA;WINDOWS_RESOURCES;WINDOWS_RESOURCE_DEPENDS;PAGE_FILES")
  if(NOT PROGRAM_SCRIPT OR NOT PROGRAM_SOURCES)
    message(FATAL_ERROR "vazizuvo_add_program(${name}): SCRIPT and SOURCES are needed")
  endif()
  if(PROGRAM_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vazizuvo_add_program(${name}): unknown ${PROGRAM_UNPARSED_ARGUMENTS}")
  endif()
  if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
    set(folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  else()
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()

  # The script as a library, so tests can run its statements headless.
  add_library(${name}_script STATIC ${PROGRAM_SOURCES})
  target_link_libraries(${name}_script PUBLIC Vazizuvo::runtime)

  # What travels beside the program: its media, the platform's shared
  # libraries, its page.
  set(owners)
  foreach(file ${PROGRAM_MEDIA} ${VAZIZUVO_PROGRAM_LIBRARIES})
    get_filename_component(file_name ${file} NAME)
    _vazizuvo_copy_beside(${name} ${file} ${folder}/${file_name} owners)
  endforeach()
  if(VAZIZUVO_TAKES_PAGE)
    foreach(file ${PROGRAM_PAGE_FILES})
      get_filename_component(file_name ${file} NAME)
      _vazizuvo_copy_beside(${name} ${file} ${folder}/${file_name} owners)
    endforeach()
  endif()
  add_custom_target(${name}_media ALL)
  if(owners)
    add_dependencies(${name}_media ${owners})
  endif()

  set(entry ${CMAKE_CURRENT_BINARY_DIR}/${name}_main.cpp)
  _vazizuvo_write_main(${entry} program.h run_program ${PROGRAM_SCRIPT})
  set(resources)
  if(VAZIZUVO_TAKES_RESOURCES)
    set(resources ${PROGRAM_WINDOWS_RESOURCES})
    list(TRANSFORM PROGRAM_WINDOWS_RESOURCE_DEPENDS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    if(resources)
      set_property(SOURCE ${resources} APPEND PROPERTY OBJECT_DEPENDS
        ${PROGRAM_WINDOWS_RESOURCE_DEPENDS})
    endif()
  endif()
  add_executable(${name} ${VAZIZUVO_PROGRAM_KIND} ${entry} ${resources})
  target_link_libraries(${name} PRIVATE ${name}_script Vazizuvo::runtime_platform)
  add_dependencies(${name} ${name}_media)

  # What a packer ships of the program, a file name a line: the program
  # file first, then what travels beside it. vazizuvo_programs builds every
  # program.
  set(shipped)
  foreach(file ${PROGRAM_MEDIA} ${VAZIZUVO_PROGRAM_LIBRARIES})
    get_filename_component(file_name ${file} NAME)
    string(APPEND shipped "${file_name}\n")
  endforeach()
  file(GENERATE OUTPUT ${folder}/programs/${name}.txt
    CONTENT "$<TARGET_FILE_NAME:${name}>\n${shipped}")
  if(NOT TARGET vazizuvo_programs)
    add_custom_target(vazizuvo_programs)
  endif()
  add_dependencies(vazizuvo_programs ${name})

  if(VAZIZUVO_RECORDING)
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/${name}_record_main.cpp)
    _vazizuvo_write_main(${entry} recording.h "return record_program" ${PROGRAM_SCRIPT})
    add_executable(${name}-record ${entry})
    # The script before the runtime, so its calls into the runtime resolve.
    target_link_libraries(${name}-record PRIVATE ${name}_script Vazizuvo::recorder)
    add_dependencies(${name}-record ${name}_media)
  endif()
endfunction()
