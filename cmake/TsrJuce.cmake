# The JUCE modules compile once, into tsr_juce; every target of the project links it.
# Debian's JUCE ships without the bundled codec and image sources, so the system
# libraries are linked instead.

find_package(PkgConfig REQUIRED)
pkg_check_modules(TSR_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg opusfile zlib libpng libjpeg)

add_library(tsr_juce STATIC)

set(TSR_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_cryptography)

target_link_libraries(tsr_juce
    PRIVATE
        ${TSR_JUCE_MODULES}
    PUBLIC
        PkgConfig::TSR_CODECS)
# JUCE's recommended flags are left out: they are only the build type's own optimisation level
# again, placed after every target's options, where a target could not choose its own.

target_compile_definitions(tsr_juce
    PUBLIC
        JUCE_STANDALONE_APPLICATION=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:tsr_juce,COMPILE_DEFINITIONS>)

# The standalone program opens ALSA or JACK devices on Linux (libjack is loaded at run time).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_compile_definitions(tsr_juce PUBLIC JUCE_JACK=1)
endif()

target_include_directories(tsr_juce
    INTERFACE
        $<TARGET_PROPERTY:tsr_juce,INCLUDE_DIRECTORIES>)

set_target_properties(tsr_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Warnings for our own code, not for JUCE's.
add_library(tsr_warnings INTERFACE)
if(MSVC)
    target_compile_options(tsr_warnings INTERFACE /W4)
else()
    target_compile_options(tsr_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
endif()
