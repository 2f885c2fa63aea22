# The headers each layer shows the compiler. A folder in the build tree, the layer's view, holds
# the layer's files under their paths in the tree, as links, and none of the layers nested in
# its folder: foundation's view has foundation/*.h but not foundation/ui. A library puts its
# layer's view on its public include path and sees the views of the libraries it links, so that
# it compiles against the headers of the layers the table gives it and no others, and
# `#include "layer/File.h"` reads as it does from the tree's root. The views serve quoted
# includes alone (-iquote), as our headers are included in quotes: a system header is found
# without a look through every view first.
#
# Needs `layer_table` and `layer_lines` (the table's layer lines) from the including file.

set(layer_views ${CMAKE_BINARY_DIR}/layers)
# Links left from an earlier configure may name files that are gone; the views are made anew.
file(REMOVE_RECURSE ${layer_views})

set(layer_names "")
foreach(line ${layer_lines})
  string(REGEX MATCH "^[^:]+" layer "${line}")
  list(APPEND layer_names ${layer})
endforeach()
file(STRINGS ${layer_table} layer_include_path_lines REGEX "^include-path ")
set(layer_include_path "")
foreach(line ${layer_include_path_lines})
  string(REGEX REPLACE "^include-path +" "" line "${line}")
  separate_arguments(folders UNIX_COMMAND "${line}")
  list(APPEND layer_include_path ${folders})
endforeach()

# The layer that holds `path` in `out`: the longest layer folder above it.
function(testset_layer_of path out)
  set(best "")
  foreach(layer ${layer_names})
    string(FIND "${path}" "${layer}/" at)
    string(LENGTH "${layer}" length)
    string(LENGTH "${best}" best_length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${layer})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# A source that an allow line of the table lets include a header of another layer sees the
# headers of that layer; the check holds it to the one header. Such a source is compiled alone,
# outside the unity batches, so this comes before the libraries are made.
file(STRINGS ${layer_table} layer_allow_lines REGEX "^allow +[^ ]+ +[^ <]")
foreach(line ${layer_allow_lines})
  separate_arguments(words UNIX_COMMAND "${line}")
  list(GET words 1 source)
  list(GET words 2 header)
  testset_layer_of(${header} header_layer)
  string(REPLACE "/" "-" view_name ${header_layer})
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/${source} APPEND PROPERTY
    COMPILE_OPTIONS -iquote${layer_views}/${view_name})
endforeach()

# The folders of `folders` that lie below `folder`, in `out`.
function(testset_folders_below folder folders out)
  set(below "")
  foreach(other ${folders})
    string(FIND "${other}" "${folder}/" at)
    if(at EQUAL 0)
      list(APPEND below ${other})
    endif()
  endforeach()
  set(${out} ${below} PARENT_SCOPE)
endfunction()

# Links `folder` into `view`; one that holds a layer of `nested` becomes a folder of links to
# its entries but those layers instead. Such folders are looked at again on every build, so that
# a new file there reaches the view.
function(testset_link_layer_folder view folder nested)
  testset_folders_below(${folder} "${nested}" inner)
  if(NOT inner)
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${view}/${folder})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/${folder}/*)
  list(REMOVE_ITEM entries ${inner})
  foreach(entry ${entries})
    testset_link_layer_folder(${view} ${entry} "${inner}")
  endforeach()
endfunction()

# Puts the headers of `layer` on the include path of `target`, in the `scope` of
# target_compile_options: its view, made on the first call, and the folders of the table's
# include-path lines that lie in the layer.
function(testset_layer_include target scope layer)
  if(NOT layer IN_LIST layer_names)
    message(FATAL_ERROR "scripts/layers.txt has no line for ${layer}")
  endif()
  string(REPLACE "/" "-" view_name ${layer})
  set(view ${layer_views}/${view_name})
  if(NOT EXISTS ${view})
    get_filename_component(parent ${view}/${layer} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    testset_folders_below(${layer} "${layer_names}" nested)
    testset_link_layer_folder(${view} ${layer} "${nested}")
  endif()
  set(options -iquote${view})
  foreach(folder ${layer_include_path})
    testset_layer_of(${folder} folder_layer)
    if(folder_layer STREQUAL layer)
      list(APPEND options -iquote${CMAKE_SOURCE_DIR}/${folder})
    endif()
  endforeach()
  target_compile_options(${target} ${scope} ${options})
endfunction()

# Tests that the compiler holds the line: `header`, included from a source that sees what the
# library HIDDEN_FROM sees, is not found, and from one that sees what SEEN_BY sees, it is, so
# that the first test cannot pass on a header that is gone. The preprocessor alone runs.
function(testset_layer_probe header)
  cmake_parse_arguments(ARG "" "SEEN_BY;HIDDEN_FROM" "" ${ARGN})
  string(MAKE_C_IDENTIFIER "${header}" name)
  set(source ${CMAKE_BINARY_DIR}/layer_probes/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  foreach(library ${ARG_SEEN_BY} ${ARG_HIDDEN_FROM})
    set(folders $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    add_test(NAME layers_compile_${name}_in_${library}
      COMMAND ${CMAKE_CXX_COMPILER} -E -o /dev/null $<TARGET_PROPERTY:${library},COMPILE_OPTIONS>
        "$<$<BOOL:${folders}>:-I$<JOIN:${folders},;-I>>" ${source}
      COMMAND_EXPAND_LISTS)
  endforeach()
  set_tests_properties(layers_compile_${name}_in_${ARG_HIDDEN_FROM} PROPERTIES
    PASS_REGULAR_EXPRESSION "${header}: No such file")
endfunction()
