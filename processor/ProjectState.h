#pragma once

#include "engine/SamplerEngine.h"
#include "engine/midi/MidiMapping.h"
#include "engine/model/PadTable.h"
#include "engine/model/PatternStore.h"
#include "engine/model/SequencerModel.h"
#include "engine/model/SliceStore.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace tsr
{

/** Writes and reads the model part of a project tree (root "TSRTessara"): the global
    settings, the pads, the sequencer, and through their owners the MIDI map and the slice
    sets. The processor appends and reads the rest (host parameters, macros, sample banks,
    editor settings).

    Threads: load runs on the message thread. save may run on any thread: it reads the pad
    records under the pad table's lock, the slice store under its lock, and everything else
    (rows, settings, patterns, mapping) through atomics, so a host may save from its own
    thread while the message thread edits. */
class ProjectState
{
public:
    static constexpr int formatVersion = 3;

    struct Context
    {
        PadTable& pads;
        SequencerModel& sequencer;
        MidiMapping& mapping;
        SliceStore& slices;
        SamplerEngine& engine;
    };

    struct PendingLoad
    {
        std::int32_t pad = 0;
        juce::String path;
    };

    // The warnings load adds to its caller's list.
    static constexpr const char* unrecognisedWarning = "Unrecognised state - starting empty.";
    static constexpr const char* newerWarning =
        "This project was saved by a newer ovrix Tessara. Unknown settings were ignored.";
    static constexpr const char* unknownSettingsWarning =
        "Some saved settings belong to features this version does not have.";

    static juce::ValueTree save (Context& context);

    /** Replaces the model with the tree's; returns the pads whose sample files are to be
        loaded, in document order. A tree of another type changes nothing. */
    static std::vector<PendingLoad> load (const juce::ValueTree& root, Context& context,
                                          juce::StringArray& warnings);

    /** The value load gives parameter index of pad from this tree: the last "Pad" of that
        pad that sets it, else the parameter's default; nothing for a tree load ignores. */
    static std::optional<float> savedPadParam (const juce::ValueTree& root, int pad, int index);
};

/** A lane's notes as "start:length:velocity" tokens (ticks, "m" after a muted note), joined
    with "," in start order. */
juce::String laneNotesText (const PatternStore& pattern, int lane);

/** Replaces a lane with the notes of a lane text; malformed tokens are dropped. */
void readLaneNotes (PatternStore& pattern, int lane, const juce::String& text);

/** Appends a "Lane" child per lane that holds notes. */
void writeLanes (juce::ValueTree& parent, const PatternStore& pattern);

/** Replaces a lane of the current pattern with legacy "step:velocity" tokens, each note
    a grid step long times the gate. */
void readLegacySteps (SequencerModel& model, int lane, const juce::String& steps, float gate);

} // namespace tsr
