#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

namespace tsr
{

/** Where the files a project is missing lie in a folder the user chose: one walk of the folder
    and all its sub-folders that notes, for every wanted file name, the first file of exactly
    that name (compared as plain text, so '*' and '?' in a name are just characters).

    "First" is the walk's order: in each folder its files by name, then its sub-folders by name,
    each searched whole before the next. Links to folders are not followed, so a link back up
    the tree cannot make the walk endless.

    Any thread; the walk reads only the file system. */
class RelinkIndex
{
public:
    /** Walks folder once. progress goes from 0 to 1 by the top-level entries walked; the walk
        stops early, leaving what it found so far, once cancel is set. Both may be null. */
    static std::map<juce::String, juce::File> find (const juce::File& folder, const juce::StringArray& wantedNames,
                                                    std::atomic<float>* progress, const std::atomic<bool>* cancel);
};

} // namespace tsr
