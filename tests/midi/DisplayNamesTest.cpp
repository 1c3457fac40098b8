/*
 * Compares sourceName() and Target::name() with exact texts, one table row per case. The source
 * text comes from source, number, channel and mode, the target text from kind, index and pad. The
 * rows also cover values outside the normal range, which must still give a readable text.
 */
#include "MidiTestSupport.h"

#include <gtest/gtest.h>

// The texts the MIDI panel shows for a binding's source and target. Note names put middle C
// (note 60) in octave 5, so note 36 is C3 and note 127 is G10.

namespace tsr
{
namespace
{
using namespace test;

struct SourceCase
{
    MidiMapping::Binding binding;
    const char* text;
};

TEST (DisplayNames, SourceNames)
{
    // Channels are stored from 0 and shown from 1, and -1 becomes "(any ch)". Program numbers are
    // shown from 1 too, so program 0 reads "PC 1", while controller numbers stay as stored.
    // Absolute mode adds no suffix. Note 200 gets the name of note 127, and a binding without a
    // source is "-" whatever its other fields hold.
    const SourceCase cases[]{
        {padParamBinding (Source::controlChange, -1, 74, 0), "CC 74 (any ch)"},
        {padParamBinding (Source::note, 1, 36, 0), "Note C3 ch2"},
        {padParamBinding (Source::note, 9, 60, 0, -1, Mode::relative), "Note C5 ch10 REL"},
        {padParamBinding (Source::note, -1, 61, 0), "Note C#5 (any ch)"},
        {padParamBinding (Source::note, -1, 200, 0), "Note G10 (any ch)"},
        {padParamBinding (Source::programChange, 15, 0, 0, -1, Mode::relativeTwosComplement),
         "PC 1 ch16 REL2"},
        {padParamBinding (Source::none, 3, 5, 0, -1, Mode::relative), "-"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.binding.sourceName(), juce::String (c.text));
}

struct TargetCase
{
    MidiMapping::Target target;
    const char* text;
};

TEST (DisplayNames, TargetNames)
{
    // A pad's letter is pad / 16 and its number pad % 16 + 1: pad 18 is bank 1, position 2, so
    // "B03", and pad 415 is "Z16". For action 3 the last field is a bank instead of a pad, so 2
    // reads "Bank C". Action numbers outside 1..11 read "None", whereas a target without a kind
    // reads "-".
    const TargetCase cases[]{
        {{TargetKind::padParam, 33, -1}, "Selected pad - Filter Cutoff"},
        {{TargetKind::padParam, 0, 18}, "Pad B03 - Pad Volume"},
        {{TargetKind::padParam, 999, 415}, "Pad Z16 - Reverb Mix"},
        {{TargetKind::hostParam, 4, -1}, "seq human time"},
        {{TargetKind::hostParam, 13, -1}, "macro 8"},
        {{TargetKind::action, 1, -1}, "Bank Next"},
        {{TargetKind::action, 2, -1}, "Bank Previous"},
        {{TargetKind::action, 3, 2}, "Bank C"},
        {{TargetKind::action, 3, 25}, "Bank Z"},
        {{TargetKind::action, 4, -1}, "Sequencer Play/Stop"},
        {{TargetKind::action, 5, -1}, "Sequencer REC"},
        {{TargetKind::action, 6, -1}, "Sequencer OVERDUB"},
        {{TargetKind::action, 7, -1}, "Note Repeat"},
        {{TargetKind::action, 8, -1}, "Max Velocity"},
        {{TargetKind::action, 9, -1}, "16 Steps"},
        {{TargetKind::action, 10, -1}, "Select Next Pad"},
        {{TargetKind::action, 11, -1}, "Select Previous Pad"},
        {{TargetKind::action, 0, -1}, "None"},
        {{TargetKind::action, 12, -1}, "None"},
        {{TargetKind::none, 5, 5}, "-"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.target.name(), juce::String (c.text));
}

} // namespace
} // namespace tsr
