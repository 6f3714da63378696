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
#     [PAGE_FILES file...]       the program's own files of the page that
#                                runs it in a browser, each in place of the
#                                runtime's page file of its name or beside them
#     [PAGE_TITLE words]         what the page's sentences call the program,
#                                as inside a sentence ("the demo"); NAME if
#                                not given
#     [PAGE_HEADING words])      the browser tab's title; PAGE_TITLE at the
#                                start of a sentence if not given
#
# It makes NAME_script (a library of SOURCES, which tests can link), NAME
# (the program on the platform's window, sound and keys, with the media, the
# shared libraries that travel with it and, in the browser build, its page
# in FOLDER/pages/NAME/) and, where the platform records, NAME-record (the
# program on a virtual clock without a window, writing its frames, sound and
# video; the options of vazizuvo/recording.h). FOLDER/programs/NAME.txt lists
# what a packer ships of it, and the target vazizuvo_programs builds every
# program.
#
# Works in the runtime's own tree and against the installed package alike:
# it names the runtime's targets by their Vazizuvo:: names and reads the
# platform's facts from these variables:
#   VAZIZUVO_PROGRAM_KIND        add_executable's kind (WIN32 for a GUI program)
#   VAZIZUVO_PROGRAM_LIBRARIES   shared libraries copied beside each program
#   VAZIZUVO_TAKES_RESOURCES     the program file carries WINDOWS_RESOURCES
#   VAZIZUVO_TAKES_PAGE          the program runs in a page (FOLDER/pages/NAME/)
#   VAZIZUVO_RECORDING           NAME-record can be built
#   VAZIZUVO_PAGE_DIR            the page every program gets, unless it
#                                brings its own files (by default the web
#                                backend's, runtime/platform/web/page/)

# The page a browser runs every program in. It learns which program from
# the program.js made beside it, and only the program's own PAGE_FILES
# replace its files. A package installed for a platform without pages
# holds no page, and nothing asks for one there.
if(NOT VAZIZUVO_PAGE_DIR)
  get_filename_component(VAZIZUVO_PAGE_DIR
    ${CMAKE_CURRENT_LIST_DIR}/../runtime/platform/web/page ABSOLUTE)
endif()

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

# text as a string in JavaScript's double quotes.
function(_vazizuvo_js_string text out_var)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out_var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# The names of the files given, as an array in JavaScript.
function(_vazizuvo_js_names out_var)
  set(strings)
  foreach(file ${ARGN})
    get_filename_component(file_name ${file} NAME)
    _vazizuvo_js_string("${file_name}" string)
    list(APPEND strings "${string}")
  endforeach()
  list(JOIN strings ", " joined)
  set(${out_var} "[${joined}]" PARENT_SCOPE)
endfunction()

# The program's page in page_folder: the runtime's page with the program's
# own page_files in place of (or beside) its files, index.html made from
# the runtime's template with the program's words, and program.js, which
# tells page.js and the service worker which program they serve and its
# files. Appends the targets that copy files to the list named by
# owners_var.
function(_vazizuvo_add_page name page_folder title heading media page_files owners_var)
  set(owners ${${owners_var}})
  # A title given is words of a sentence, capitalised at its start; the
  # program's name is a file name and stays as it is.
  set(title_at_start "${name}")
  if(title)
    string(SUBSTRING "${title}" 0 1 first)
    string(SUBSTRING "${title}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(title_at_start "${first}${rest}")
  else()
    set(title "${name}")
  endif()

  set(own_names)
  set(page_names program.js)
  foreach(file ${page_files})
    get_filename_component(file_name ${file} NAME)
    list(APPEND own_names ${file_name})
    list(APPEND page_names ${file_name})
    _vazizuvo_copy_beside(${name} ${file} ${page_folder}/${file_name} owners)
  endforeach()
  file(GLOB runtime_page LIST_DIRECTORIES false CONFIGURE_DEPENDS ${VAZIZUVO_PAGE_DIR}/*)
  if(NOT runtime_page)
    message(FATAL_ERROR "vazizuvo_add_program(${name}): no page in ${VAZIZUVO_PAGE_DIR}")
  endif()
  foreach(file ${runtime_page})
    get_filename_component(file_name ${file} NAME)
    if(file_name IN_LIST own_names)
      continue()
    endif()
    list(APPEND page_names ${file_name})
    if(file_name STREQUAL "index.html")
      # The words said where no script runs to say them.
      string(REPLACE "&" "&amp;" PAGE_TITLE_AT_START "${title_at_start}")
      string(REPLACE "<" "&lt;" PAGE_TITLE_AT_START "${PAGE_TITLE_AT_START}")
      string(REPLACE "\"" "&quot;" PAGE_TITLE_AT_START "${PAGE_TITLE_AT_START}")
      set(PAGE_HEADING "${PAGE_TITLE_AT_START}")
      if(heading)
        string(REPLACE "&" "&amp;" PAGE_HEADING "${heading}")
        string(REPLACE "<" "&lt;" PAGE_HEADING "${PAGE_HEADING}")
      endif()
      configure_file(${file} ${page_folder}/index.html @ONLY)
    else()
      _vazizuvo_copy_beside(${name} ${file} ${page_folder}/${file_name} owners)
    endif()
  endforeach()

  _vazizuvo_js_names(media_list ${media})
  _vazizuvo_js_names(page_list ${page_names})
  _vazizuvo_js_string("${name}" name_string)
  _vazizuvo_js_string("${title}" title_string)
  _vazizuvo_js_string("${title_at_start}" title_at_start_string)
  # The program's files by the names the build gives them: the script, its
  # WebAssembly and its threads' script.
  set(base "$<TARGET_FILE_BASE_NAME:${name}>")
  file(GENERATE OUTPUT ${page_folder}/program.js CONTENT "\
// Made by vazizuvo_add_program: the program this page runs, read by page.js
// and by the page's service worker (isolation.js).
var VazizuvoProgram = {
  name: ${name_string},
  // What the page's sentences call it, inside one and at its start.
  title: ${title_string},
  titleAtStart: ${title_at_start_string},
  programFiles: [\"$<TARGET_FILE_NAME:${name}>\", \"${base}.wasm\", \"${base}.worker.js\"],
  mediaFiles: ${media_list},
  pageFiles: ${page_list}
};
")
  set(${owners_var} ${owners} PARENT_SCOPE)
endfunction()

function(vazizuvo_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 PROGRAM ""
    "SCRIPT;PAGE_TITLE;PAGE_HEADING" "SOURCES;MEDIA;WINDOWS_RESOURCES;WINDOWS_RESOURCE_DEPENDS;PAGE_FILES")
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
  # libraries, its page (a folder of its own, since the programs share
  # their folder and each page has an index.html).
  set(owners)
  foreach(file ${PROGRAM_MEDIA} ${VAZIZUVO_PROGRAM_LIBRARIES})
    get_filename_component(file_name ${file} NAME)
    _vazizuvo_copy_beside(${name} ${file} ${folder}/${file_name} owners)
  endforeach()
  if(VAZIZUVO_TAKES_PAGE)
    _vazizuvo_add_page(${name} ${folder}/pages/${name} "${PROGRAM_PAGE_TITLE}"
      "${PROGRAM_PAGE_HEADING}" "${PROGRAM_MEDIA}" "${PROGRAM_PAGE_FILES}" owners)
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
