/*
 * Works out the name a pad shows and empties its record; slices are stored from 0 but shown from
 * 1, so slice 0 of an asset named Kick reads "Kick #1".
 */
#include "PadRecord.h"

#include "platform/PlatformPaths.h"

namespace tsr
{

juce::String PadRecord::displayName() const
{
    if (label.isNotEmpty())
        return label;

    if (asset != nullptr)
        return slice >= 0 ? asset->name + " #" + juce::String (slice + 1) : asset->name;

    if (state == LoadState::fileMissing)
        return platform::fileStemOf (filePath);

    return {};
}

void PadRecord::clearContent()
{
    label.clear();
    filePath.clear();
    samplePath.clear();
    error.clear();
    slice = -1;
    state = LoadState::empty;
    savedRegionStart = savedRegionEnd = savedLoopStart = savedLoopEnd = -1;
    colour = 0;
}

} // namespace tsr
