#pragma once

#include <juce_core/juce_core.h>

namespace tsr
{

class AssetPool;

/** The files a drop of paths stands for, in order: a folder gives the files directly inside
    it (not its subfolders) in natural name order, a file is taken as it is; either is kept
    only when the pool reads its extension. Anything else is skipped without a message. */
juce::StringArray expandDropList (const juce::StringArray& paths, const AssetPool& pool);

} // namespace tsr
