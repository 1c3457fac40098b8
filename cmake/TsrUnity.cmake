# Fewer, larger translation units: most of a source's compile time is spent parsing the JUCE
# (and GoogleTest) headers, reading their precompiled form, and instantiating and generating the
# same templates and inline functions again, so a target's sources are compiled in batches, each
# batch one generated source that includes its members. A cold build of every target does two
# fifths less work this way.
#
# CMake's own UNITY_BUILD names its members by absolute path, which would give every clone a
# different source to hash, and the compiler cache that clones share would miss. The batches
# here include their members by a path relative to the batch file, which is the same in every
# clone whose build folder sits at the same place within it.
#
# A source joins no batch when it has compile definitions or options of its own (the few that
# are given a path of this build, which stay alone so the others hash alike in every clone),
# or when it is marked SKIP_UNITY_BUILD_INCLUSION. Editing one source recompiles its batch.
option(TSR_UNITY_BUILD "Compile the sources of the targets that ask in batches" ON)
set(TSR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
# A target may ask for batches of another size (its TSR_UNITY_BATCH_SIZE property).

# The batches are made when the calling folder's CMakeLists.txt has been read to its end, so
# that properties set on the target's sources after the call count too.
function(tsr_unity_build)
    if(TSR_UNITY_BUILD)
        foreach(target ${ARGN})
            # A deferred call reads its arguments when it runs: the name is put in by value now.
            cmake_language(EVAL CODE "cmake_language(DEFER CALL tsr_make_unity_batches [[${target}]])")
        endforeach()
    endif()
endfunction()

# Writes the batch collected so far, if any, and starts the next.
macro(tsr_close_unity_batch)
    if(in_batch GREATER 0)
        file(CONFIGURE OUTPUT ${unity_dir}/batch_${index}.cpp CONTENT "${content}")
        list(APPEND batches ${unity_dir}/batch_${index}.cpp)
        list(APPEND ordered ${unity_dir}/batch_${index}.cpp)
        math(EXPR index "${index} + 1")
        set(content "")
        set(in_batch 0)
    endif()
endmacro()

function(tsr_make_unity_batches target)
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.unity)
    # GoogleTest lists and runs the tests in the order their objects are linked, so the batches
    # keep the sources' order: a source that stays alone closes the batch before it.
    set(ordered "")
    set(members "")
    set(batches "")
    set(content "")
    set(in_batch 0)
    set(index 0)
    get_target_property(batch_size ${target} TSR_UNITY_BATCH_SIZE)
    if(NOT batch_size)
        set(batch_size ${TSR_UNITY_BATCH_SIZE})
    endif()
    foreach(source IN LISTS sources)
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${target_dir})
        if(NOT source MATCHES "\\.cpp$")
            list(APPEND ordered ${source})
            continue()
        endif()
        set(alone FALSE)
        foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
                COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(alone TRUE)
            endif()
        endforeach()
        if(alone)
            tsr_close_unity_batch()
            list(APPEND ordered ${source})
            continue()
        endif()
        list(APPEND members ${source})
        file(RELATIVE_PATH relative ${unity_dir} ${source})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL batch_size)
            tsr_close_unity_batch()
        endif()
    endforeach()
    tsr_close_unity_batch()
    # The members stay among the sources, compiled only through their batch.
    set_property(TARGET ${target} PROPERTY SOURCES ${ordered} ${members})
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    # A test's fixture in an unnamed namespace is the base of a test class GoogleTest declares
    # outside it; GCC warns of that when the fixture's file is included rather than compiled.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${batches} TARGET_DIRECTORY ${target} PROPERTIES
            COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
endfunction()
