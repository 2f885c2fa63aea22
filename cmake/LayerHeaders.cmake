# The headers each layer shows the compiler. A folder in the build tree, the layer's view, holds
# the layer's files under their paths in the tree, as links, and none of the layers nested in
# its folder: foundation's view has foundation/*.h but not foundation/ui. A library puts its
# layer's view on its public include path and sees the views of the libraries it links, so that
# it compiles against the headers of the layers the table gives it and no others, and
# `#include "layer/File.h"` reads as it does from the tree's root.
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

# Links each entry of `folder` into `view` but the folders in `nested`, and goes into the
# folders that hold one of them. The folders are looked at again on every build, so that a new
# file there reaches the view.
function(testset_link_layer_folder view folder nested)
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/${folder}/*)
  foreach(entry ${entries})
    if(entry IN_LIST nested)
      continue()
    endif()
    set(holds_nested FALSE)
    foreach(inner ${nested})
      string(FIND "${inner}" "${entry}/" at)
      if(at EQUAL 0)
        set(holds_nested TRUE)
      endif()
    endforeach()
    if(holds_nested)
      file(MAKE_DIRECTORY ${view}/${entry})
      testset_link_layer_folder(${view} ${entry} "${nested}")
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${view}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# The include folders of `layer` in `out`: its view, made on the first call, and the folders
# of the table's include-path lines that lie in the layer.
function(testset_layer_headers layer out)
  if(NOT layer IN_LIST layer_names)
    message(FATAL_ERROR "scripts/layers.txt has no line for ${layer}")
  endif()
  string(REPLACE "/" "-" view_name ${layer})
  set(view ${layer_views}/${view_name})
  if(NOT EXISTS ${view})
    set(nested "")
    foreach(other ${layer_names})
      string(FIND "${other}" "${layer}/" at)
      if(at EQUAL 0)
        list(APPEND nested ${other})
      endif()
    endforeach()
    get_filename_component(parent ${view}/${layer} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(nested)
      file(MAKE_DIRECTORY ${view}/${layer})
      testset_link_layer_folder(${view} ${layer} "${nested}")
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${view}/${layer} SYMBOLIC)
    endif()
  endif()
  set(folders ${view})
  foreach(folder ${layer_include_path})
    testset_layer_of(${folder} folder_layer)
    if(folder_layer STREQUAL layer)
      list(APPEND folders ${CMAKE_SOURCE_DIR}/${folder})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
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
    add_test(NAME layers_compile_${name}_in_${library}
      COMMAND ${CMAKE_CXX_COMPILER} -E -o /dev/null
        "-I$<JOIN:$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>,;-I>" ${source}
      COMMAND_EXPAND_LISTS)
  endforeach()
  set_tests_properties(layers_compile_${name}_in_${ARG_HIDDEN_FROM} PROPERTIES
    PASS_REGULAR_EXPRESSION "${header}: No such file")
endfunction()
