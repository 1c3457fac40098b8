#pragma once

#include "LoadState.h"
#include "engine/sample/SampleAsset.h"

#include <juce_core/juce_core.h>

namespace tsr
{

/** One slot of the sample pool. Copying shares the sample reference. */
struct SampleSlot
{
    SampleAsset::Ptr asset; // set only while loaded
    juce::String filePath;  // empty for an empty slot
    juce::String name;      // the file's name without extension, or the user's
    bool customName = false;
    int state = LoadState::empty;
    juce::String error; // message of the last failed load
};

} // namespace tsr
