# Unity batches: a target's sources compiled a few at a time in one translation unit, so that
# the standard library, fmt and googletest, which are most of what a source costs, are read once
# per batch instead of once per source.
#
# CMake's own UNITY_BUILD includes the sources by their absolute paths, so that a batch compiled
# in one checkout misses the compiler cache in every other. The batches here include them by
# their paths relative to the batch, which are the same in every checkout (CCACHE_BASEDIR).
#
# A source that needs definitions, options or include folders of its own, or that sets
# SKIP_UNITY_BUILD_INCLUSION, is compiled alone. TESTSET_UNITY_BATCH=0 compiles every source
# alone, as each must still compile by itself.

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
  # In the order of their paths, so that a new source moves as few others as it can.
  list(SORT batchable)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(batches "")
  set(content "")
  set(in_batch 0)
  list(GET batchable -1 last)
  foreach(source ${batchable})
    file(RELATIVE_PATH relative ${folder} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL TESTSET_UNITY_BATCH OR source STREQUAL last)
      list(LENGTH batches index)
      set(batch ${folder}/batch_${index}.cpp)
      # Written only when it changes, so that a new configure recompiles no batch that stays.
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND batches ${batch})
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  set_source_files_properties(${batchable} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()
