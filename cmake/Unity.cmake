# Unity batches: a target's sources compiled a few at a time in one translation unit, so that
# the standard library, fmt and googletest, which are most of what a source costs, are read once
# per batch instead of once per source.
#
# CMake's own UNITY_BUILD includes the sources by their absolute paths, so that a batch compiled
# in one checkout misses the compiler cache in every other. The batches here include them by
# their paths relative to the batch, which are the same in every checkout (CCACHE_BASEDIR).
#
# A batch holds sources of one folder only, so that a source added to a folder or taken from it
# moves no batch of another folder. Sources that share a batch must not define the same
# file-local name (scripts/check_unity_names) and must each compile by itself
# (scripts/check_compile_alone); both are tests. The batches of more than one source are listed
# in the global property TESTSET_UNITY_BATCHES, from which tests/CMakeLists.txt makes one
# compile-alone test per batch.
#
# A source that needs definitions, options or include folders of its own, or that sets
# SKIP_UNITY_BUILD_INCLUSION, is compiled alone, and so is a source alone in its folder.
# TESTSET_UNITY_BATCH=0 compiles every source alone.

set(TESTSET_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity batch; 0 for none")

# Replaces the sources of `target` that may share a translation unit with unity batches.
function(testset_unity target)
  if(NOT TESTSET_UNITY_BATCH)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batchable "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(alone FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
        INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(NOT alone)
      list(APPEND batchable ${source})
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  # A batch holds the sources of one folder, in the order of their paths, and is named by the
  # folder: a source added to or taken from one folder changes no batch of any other.
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(slugs "")
  foreach(source ${batchable})
    get_filename_component(directory ${source} DIRECTORY)
    # Generated sources are named by their folder in the build, the others by theirs in the tree.
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${directory} generated)
    if(generated)
      file(RELATIVE_PATH relative_directory ${CMAKE_BINARY_DIR} ${directory})
      set(relative_directory build/${relative_directory})
    else()
      file(RELATIVE_PATH relative_directory ${CMAKE_SOURCE_DIR} ${directory})
    endif()
    string(MAKE_C_IDENTIFIER "${relative_directory}" slug)
    if(slug STREQUAL "")
      set(slug top)
    endif()
    list(APPEND slugs ${slug})
    list(APPEND sources_of_${slug} ${source})
  endforeach()
  list(REMOVE_DUPLICATES slugs)
  list(SORT slugs)
  set(batches "")
  foreach(slug ${slugs})
    set(members ${sources_of_${slug}})
    list(SORT members)
    list(LENGTH members in_folder)
    if(in_folder LESS 2)
      # A source alone in its folder is compiled as it is.
      continue()
    endif()
    list(GET members -1 last)
    set(content "")
    set(in_batch 0)
    set(index 0)
    foreach(source ${members})
      file(RELATIVE_PATH relative ${folder} ${source})
      string(APPEND content "#include \"${relative}\"\n")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL TESTSET_UNITY_BATCH OR source STREQUAL last)
        set(batch ${folder}/${slug}_${index}.cpp)
        # Written only when it changes, so that a new configure recompiles no batch that stays.
        file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
        list(APPEND batches ${batch})
        if(in_batch GREATER 1)
          set_property(GLOBAL APPEND PROPERTY TESTSET_UNITY_BATCHES ${batch})
        endif()
        set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR index "${index} + 1")
        set(content "")
        set(in_batch 0)
      endif()
    endforeach()
  endforeach()
  # The batches of an earlier configuration that are gone, so that nothing reads them as current.
  file(GLOB written ${folder}/*.cpp)
  foreach(old ${written})
    if(NOT old IN_LIST batches)
      file(REMOVE ${old})
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${batches})
endfunction()
