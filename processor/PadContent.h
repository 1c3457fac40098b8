#pragma once

#include "engine/model/LoadState.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

namespace tsr
{

/** Everything of one pad that an undo step puts back: its sample, files, label, slice, load
    state, region and loop. Its parameters, effect order and colour are not part of it. A
    value: copies share the sample reference. */
struct PadContent
{
    SampleAsset::Ptr asset;
    juce::String filePath; // kept while the file is missing
    juce::String label;
    juce::String samplePath; // the file the loaded sample was read from
    int slice = -1;          // -1 the whole sample
    int state = LoadState::empty;
    int regionStart = 0;
    int regionEnd = 0;
    int loopStart = 0;
    int loopEnd = 0;
};

} // namespace tsr
