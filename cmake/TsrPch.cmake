# Precompiled headers: most of a source's compile time is spent parsing the JUCE headers (three
# seconds for juce_core alone, with the C++20 standard library under it), and every library,
# tool and test program parses them again for each of its sources. Each flavour below is
# compiled once per build, by a small host target, and the targets that ask for it reuse that
# one file; GCC checks it against each source's options and macros and parses the headers as
# text where it does not fit (-Winvalid-pch says so in the build log).
#
#   core   JUCE without the GUI: the engine layers, the platform layer, the update and setup
#          engines, which must not reach for the GUI
#   gui    JUCE with the GUI and the plug-in classes: the processor, the editor, the tools
#   tests  gui with GoogleTest and GoogleMock: every test program
#
# Loading one still costs about a third of parsing it: GCC reads its hundreds of megabytes
# into each compiler. Since the sources compile in batches (cmake/TsrUnity.cmake) there are few
# compiles left to save it for: with two compilers at once the build is a few per cent shorter,
# with six the loads contend for memory and it takes two fifths longer than without. So it is
# off unless asked for, on every machine alike.
#
# The compiler cache keys each source on the precompiled header it read. GCC does not write
# the same bytes twice, but the host's own compile is cached too, so a clone whose cache
# already holds it gets the same bytes back and every source that reads it is served from the
# cache. scripts/env.sh sets the cache's options that this needs.
option(TSR_PRECOMPILED_HEADERS "Compile the JUCE and GoogleTest headers once per build" OFF)

set(TSR_PCH_core
    <juce_audio_formats/juce_audio_formats.h>
    <juce_data_structures/juce_data_structures.h>)
set(TSR_PCH_gui
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h>)
set(TSR_PCH_tests
    ${TSR_PCH_gui}
    <gtest/gtest.h>
    <gmock/gmock.h>)

# GTest's targets are known only where it was found: the tests flavour names them by the
# folder that creates its host.
set(TSR_PCH_LIBRARIES_tests GTest::gtest GTest::gmock)

# The host of one flavour for one kind of target: an empty library, or for programs an empty
# program, since GCC will not take a header precompiled for a library's code (-fPIC) into a
# program's (-fPIE). Its other options are those of every target that links tsr_juce and
# tsr_warnings, which is what the users of a flavour are.
function(tsr_add_pch_host host flavour type)
    set(source ${PROJECT_BINARY_DIR}/pch/${host}.cpp)
    if(type STREQUAL "EXECUTABLE")
        file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        add_executable(${host} ${source})
    else()
        file(CONFIGURE OUTPUT ${source} CONTENT "// The ${flavour} precompiled headers.\n")
        add_library(${host} STATIC ${source})
    endif()
    target_link_libraries(${host} PRIVATE tsr_juce tsr_warnings ${TSR_PCH_LIBRARIES_${flavour}})
    target_precompile_headers(${host} PRIVATE ${TSR_PCH_${flavour}})
endfunction()

# Lets the given targets reuse the precompiled headers of one flavour; the host is made by the
# first target of its kind that asks.
function(tsr_precompiled_headers flavour)
    if(NOT TSR_PRECOMPILED_HEADERS)
        return()
    endif()
    if(NOT DEFINED TSR_PCH_${flavour})
        message(FATAL_ERROR "No precompiled headers of the flavour ${flavour}")
    endif()
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        set(host tsr_pch_${flavour})
        if(type STREQUAL "EXECUTABLE")
            set(host tsr_pch_${flavour}_program)
        endif()
        if(NOT TARGET ${host})
            tsr_add_pch_host(${host} ${flavour} ${type})
        endif()
        target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
endfunction()
