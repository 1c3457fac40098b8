/*
 * Walks the dropped paths in order and appends full path names, keeping duplicates, as when a file
 * is dropped along with its folder.
 */
#include "DropList.h"

#include "engine/sample/AssetPool.h"

namespace tsr
{

juce::StringArray expandDropList (const juce::StringArray& paths, const AssetPool& pool)
{
    juce::StringArray files;
    for (const auto& path : paths)
    {
        // A relative path names nothing the user dropped.
        if (!juce::File::isAbsolutePath (path))
            continue;
        const juce::File item (path);
        if (item.isDirectory())
        {
            juce::StringArray inside;
            for (const auto& child : item.findChildFiles (juce::File::findFiles, false))
                if (pool.isSupportedFile (child))
                    inside.add (child.getFullPathName());
            // Sorted folder by folder: b.wav followed by a folder of 10.wav and 2.wav gives b.wav,
            // 2.wav, 10.wav.
            inside.sortNatural();
            files.addArray (inside);
        }
        else if (pool.isSupportedFile (item))
        {
            files.add (item.getFullPathName());
        }
    }
    return files;
}

} // namespace tsr
