#pragma once

#include "engine/analysis/KeyDetection.h"
#include "engine/model/PadParamTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace tsr::ui
{

// The texts the chassis painter prints, composed from plain values so that each can be
// checked without an editor. Pure; any thread.

/** Where the subtitle and the engine line start: 330, or 30 after a wider wordmark. */
float subtitleX (float wordmarkWidth) noexcept;

/** "32-BIT FLOAT ENGINE" and the running version. */
juce::String engineLine();

/** The title of page 0..5 (PAD, FX CHAIN, SEQUENCER, MIDI, PROJECT, HELP); other indices are
    clamped into that range. */
juce::String pageTitle (int page);

/** The title over the pads: the shown sample bank, the INSTRUMENT octave, or "PADS". */
juce::String padsTitle (bool sampleBankView, int sampleBank, bool instrument, int octave);

/** A MIDI note with sharps and its octave, middle C (60) written C5; "-" for no note. */
juce::String midiNoteText (int note);

/** "MOUSE", "KEYS", "MIDI", "SEQ" or "REPEAT" for trigger sources 0..4 (clamped). */
juce::String triggerSourceName (int source);

/** The pad code of the last triggered pad and its velocity: "A01 VEL 100". */
juce::String lastHitText (int pad, int velocity);

/** The pad's display name, or "empty pad". */
juce::String padNameText (const juce::String& displayName);

/** What a pad needs for its detail line. */
struct PadDetail
{
    int note = -1; // -1 none
    std::array<float, numPadParams> values{};
    std::optional<KeyEstimate> key; // only when the pad's sample has one
    float bankTune = 0.0f;          // semitones, cents as hundredths
};

/** NOTE, trigger mode, voice mode, CHOKE, VOL and, when known, the KEY transposed by the
    pad's TUNE and FINE and its bank's tune. */
juce::String padDetailLine (const PadDetail& pad);

/** The pad's file path, or how to give it one. */
juce::String padPathText (const juce::String& filePath);

/** The code of the current sample slot (A01 .. H16), or "-". */
juce::String slotCodeText (int slot);

/** The current slot's name, or "no sample chosen" when no slot is current. */
juce::String slotNameText (int slot, const juce::String& name);

/** How many slots hold samples, and the current slot's length and tempo when it is loaded. */
juce::String sampleBankSummary (int filledSlots, std::optional<double> seconds, double bpm);

/** The reminder of what Ctrl does in the sample-bank view. */
juce::String sampleBankHint();

} // namespace tsr::ui
