#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <vector>

namespace tsr
{

/** Where the files a project is missing lie in a folder the user chose: one walk of the folder
    and all its sub-folders that notes, for every wanted file name, each file of exactly that
    name (compared as plain text, so '*' and '?' in a name are just characters), and the choice
    among several files of one name.

    The walk's order: in each folder its files by name, then its sub-folders by name, each
    searched whole before the next. Links to folders are not followed, so a link back up the
    tree cannot make the walk endless.

    Any thread; the walk reads only the file system. */
class RelinkIndex
{
public:
    using Candidates = std::map<juce::String, std::vector<juce::File>>;

    /** Walks folder once; every file of a wanted name, in the walk's order. progress goes from
        0 to 1 by the top-level entries walked; the walk stops early, leaving what it found so
        far, once cancel is set. Both may be null. */
    static Candidates find (const juce::File& folder, const juce::StringArray& wantedNames,
                            std::atomic<float>* progress, const std::atomic<bool>* cancel);

    /** Of the paths of files named like the missing one, the one whose folders agree with the
        missing path's furthest, read upward from the file's own folder (names compared without
        regard to case, either separator); among equals the first. Empty for no candidates.
        Two "Kick 01.wav" missing from ".../808/" and ".../909/" so each find their own. */
    static juce::String bestMatch (const juce::String& missingPath, const juce::StringArray& candidatePaths);
};

} // namespace tsr
