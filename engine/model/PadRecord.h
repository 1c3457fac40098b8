#pragma once

#include "LoadState.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

namespace tsr
{

/** What a pad holds besides its parameter row: its label, sample and files, load state and
    colour. Guarded by the pad table's lock; copying shares the sample reference. Change the
    asset only through PadTable::setPadSample and PadTable::clearPad, which keep it and the
    row's published sample pointer together. */
struct PadRecord
{
    juce::String label;
    SampleAsset::Ptr asset;
    juce::String filePath;   // the pad's sample file
    juce::String samplePath; // the file the loaded sample itself was read from
    int slice = -1;          // slice of the sample the pad plays; -1 the whole sample
    int state = LoadState::empty;
    juce::String error;
    // Region and loop remembered while the pad has no sample (a missing or loading file), so
    // saving and a later relink keep them; -1 unset.
    int savedRegionStart = -1;
    int savedRegionEnd = -1;
    int savedLoopStart = -1;
    int savedLoopEnd = -1;
    juce::uint32 colour = 0; // ARGB; 0 the default colour

    /** The label; else the sample's name with " #" and the slice number from 1; else, for a
        missing file, the file's name without folder and extension; else empty. */
    juce::String displayName() const;

    /** Everything but the asset back to a new record's values. */
    void clearContent();
};

} // namespace tsr
