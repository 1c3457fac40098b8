#pragma once

#include "StepPattern.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tsr::render
{

/** What tsr_render was asked to do, read from its command line. */
struct RenderOptions
{
    struct PadFile
    {
        int pad = 0;
        juce::File file;
    };

    struct PadValue
    {
        int pad = 0;
        juce::String assignment; // "ID=VALUE"
        bool slotRow = false;
    };

    juce::File output;
    std::vector<PadFile> loads;
    std::vector<PadValue> values; // in the order given
    juce::File midiFile;
    StepPattern pattern; // --pattern files and --steps lanes
    double sampleRate = 48000.0;
    int blockSize = 512;
    int bits = 32;
    double tailSeconds = 2.0;
    double bpm = 0.0;    // 0: the MIDI file's first tempo, else 120
    float swing = -1.0f; // negative: the pattern's, else straight
    int loops = 1;

    /** Reads the arguments (without the program's name); an empty text means success, else
        the sentence naming what is wrong. */
    juce::String parse (const juce::StringArray& args);

    static void printUsage();
};

} // namespace tsr::render
