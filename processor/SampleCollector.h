#pragma once

#include "MissingSamples.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

namespace tsr
{

/** What collecting produced: each source path with the path of its copy, in the order of the
    sources, and an error sentence when it stopped early (the pairs before it stand). missing
    holds the paths the project named whose files were not there to be listed as sources, with
    where they were: collectFiles leaves it empty, the caller that listed the sources fills it. */
struct CollectResult
{
    std::vector<std::pair<juce::String, juce::String>> pairs;
    juce::String error;
    MissingSamples missing;
};

/** Copies sample files into one folder for a project. Each file goes under its own name
    (the text after its path's last '\' or '/'); a file already there with the same content is
    taken as its copy, one with other content is left alone and the file goes to the first
    "name (2).ext", "name (3).ext" … that is free or holds the same content. So two different
    samples never collapse into one, and nothing in the folder is overwritten. A file already
    in the folder has no pair. Copies are written under a temporary name and renamed when
    complete. cancel is read between files, progress written after each; either may be null.
    Any thread. */
CollectResult collectFiles (const juce::StringArray& sources, const juce::File& folder, std::atomic<float>* progress,
                            std::atomic<bool>* cancel);

} // namespace tsr
