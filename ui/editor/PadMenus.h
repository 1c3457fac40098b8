#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tsr
{
class SampleAsset;
}

namespace tsr::ui
{

/** The pad menu, the INSTRUMENT key menu and the sample-slot menu, built from plain facts the
    editor gathers when the menu opens, so that what a menu offers is a pure function of what
    it saw. The editor handles the chosen ids (TSREditor::handle...MenuResult); the ids are
    fixed and named here. */
namespace PadMenuIds
{
enum
{
    load = 1,
    trim = 2,
    relink = 3,
    rename = 4,
    copy = 5,
    paste = 6,
    clear = 7,
    resetSettings = 8,
    learnNote = 9,
    keys = 10,
    resample = 11,
    exportWav = 12,
    chop = 13,
    bulkLearn = 14,
    voiceMode = 100, // 100..102
    choke = 200,     // 200..208
    trigger = 300,   // 300..301
    followLight = 400,
    namedColour = 401, // 401..409
    customColour = 420,
    globalLight = 430, // 430..433
    tempoFactor = 600  // 600..603
};
}

namespace KeyMenuIds
{
enum
{
    semitoneUp = 501,
    semitoneDown = 502,
    centsUp = 503,
    centsDown = 504,
    wheel = 505,
    resetKey = 506,
    resetAll = 507,
    editSound = 508,
    leave = 509
};
}

namespace SlotMenuIds
{
enum
{
    openChop = 1,
    editChain = 2,
    load = 3,
    remove = 4,
    toPad = 5,
    relink = 6,
    rename = 7,
    undo = 8,
    tempoFactor = 20 // 20..23
};
}

/** The named pad colours of the pad menu, in id order. */
struct NamedColour
{
    const char* name;
    juce::uint32 argb;
};
extern const std::array<NamedColour, 9> padMenuColours;

/** The tempo factors offered for a detected tempo, in id order. */
struct TempoFactor
{
    const char* name;
    float factor;
};
extern const std::array<TempoFactor, 4> tempoFactors;

/** "87.50" for a tempo. */
juce::String bpmText (double bpm);

/** What the pad menu shows of one pad. */
struct PadMenuFacts
{
    int pad = 0;
    juce::String displayName;
    bool hasSample = false;
    int state = 0;
    double bpm = 0.0; // detected tempo of the sample; 1 or below: none
    float tempoFactor = 1.0f;
    bool clipboardFull = false;
    int voiceMode = 0;
    int chokeGroup = 0;
    int trigger = 0;
    int padLight = 0;
    juce::uint32 colour = 0;
    bool keysOn = false;
    bool jobBusy = false;
};
juce::PopupMenu buildPadMenu (const PadMenuFacts& facts);

/** What the INSTRUMENT key menu shows of one key. */
struct KeyMenuFacts
{
    int key = 0;
    juce::String keyLabel;
    juce::String instrumentPadCode;
    float keyTune = 0.0f;
};
juce::PopupMenu buildKeyMenu (const KeyMenuFacts& facts);

/** What the sample-slot menu shows of one slot. */
struct SlotMenuFacts
{
    int slot = 0;
    int state = 0;
    juce::String name;
    bool loaded = false; // state loaded with a sample
    double bpm = 0.0;
    float tempoFactor = 1.0f;
    juce::String selectedPadCode;
    juce::String undoName; // empty: nothing to undo
};
juce::PopupMenu buildSampleSlotMenu (const SlotMenuFacts& facts);

/** The name a sample takes from its file when the user's name is cleared: the file's name
    without folder and extension; without a file, the sample's own name. */
juce::String fileDerivedSampleName (const juce::String& path, const SampleAsset* asset);

/** The key tune after a semitone or ten-cent step: whole cents, within -12..12 semitones. */
float steppedKeyTune (float semitones, int centsDelta);

} // namespace tsr::ui
