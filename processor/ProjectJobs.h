#pragma once

#include "RelinkIndex.h"
#include "SampleCollector.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

#include <map>

namespace tsr
{

class TSRProcessor;

/** The processor's three background operations: RESAMPLE renders a pad with its effects into
    a new sample, saved under Documents/"ovrix Tessara"/Renders and put on another pad; EXPORT
    renders a pad into a WAV file the user chose; COLLECT copies every sample file the project
    uses into one folder and points the project at the copies.

    Each prepares its job on the message thread from copies of the model (a RenderRequest, a
    list of paths), the job works on those copies on the "TSR jobs" thread, and its result
    comes back to the message thread, where it changes the model and sets the status line.
    Every posted result holds a weak copy of the processor's alive token and does nothing once
    the processor is closing or gone. */
class ProjectJobs
{
public:
    explicit ProjectJobs (TSRProcessor& owner);

    /** Renders the source pad into a new sample for the target pad. A target that was filled
        while the job ran keeps what it holds: the render takes the next free pad after it, or,
        with none, stays in Renders only. */
    void resamplePad (int sourcePad, int targetPad);

    /** A rate of 0 or less is the engine's; bits 16, 24 or 32; dry leaves out both effect
        chains. The file written is exportFileFor (target). */
    void exportPad (int pad, const juce::File& target, double sampleRate, int bits, bool dry);

    /** The file EXPORT writes for a chosen one: its extension becomes ".wav". */
    static juce::File exportFileFor (const juce::File& chosen) { return chosen.withFileExtension ("wav"); }

    void collectSamples (const juce::File& folder);

    /** RELINK MISSING: one background walk of the folder finds, for every pad and pool slot
        whose file is missing, the files of the same name, and takes the one whose folders match
        the missing path's most (RelinkIndex::bestMatch); the finds are loaded back on the
        message thread, onto what is still missing then, with their slices, tune and tempo
        factor where no other user of the file would hear them (carryRelinkSettings). */
    void relinkMissing (const juce::File& folder);

    /** The status line after RELINK MISSING found files for count pads and slots; choices
        names each file name that had several candidates, with their number; kept names the
        files that were already in use and kept their own settings. */
    static juce::String relinkStatus (int count, const std::map<juce::String, int>& choices,
                                      const juce::StringArray& kept = {});

    /** The folder RESAMPLE writes into. */
    static juce::File rendersFolder();

    /** Applies a finished collect: every pad, pool slot, cached sample and per-sample setting
        (slices, tune, tempo factor) under a source path moves to its copy's path; settings the
        copy's path already has stay. The steps of the undo history move with them, so undoing
        or redoing one never points the project back at a source. */
    void relinkCollected (const CollectResult& result);

    /** The status line after a collect that copied or found count files, where missing holds
        the files the project names that were not there to collect. */
    static juce::String collectStatus (int count, const MissingSamples& missing);

    /** The status line when the project names no file that is there to collect. */
    static juce::String nothingToCollectStatus (const MissingSamples& missing);

private:
    void finishResample (SampleAsset::Ptr sample, int sourcePad, int chosenPad, bool saved,
                         const juce::String& writeError, float gainDb);
    double renderRate() const;
    void finishRelink (const RelinkIndex::Candidates& found);

    TSRProcessor& processor;
};

} // namespace tsr
