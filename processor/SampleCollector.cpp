/*
 * Copies a list of sample files into one folder and records where each ended up. For each source
 * from outside the folder, collectFiles has destinationFor choose a path, and copyInto fills it
 * unless an identical file is already there. The first failure or a cancel ends the run with an
 * error, and the pairs gathered until then are returned with it.
 */
#include "SampleCollector.h"

#include "FileReplacer.h"
#include "platform/PlatformPaths.h"

#include <array>
#include <cstring>

namespace tsr
{
namespace
{
bool copyInto (const juce::File& source, const juce::File& dest)
{
    juce::FileInputStream in (source);
    if (! in.openedOk())
        return false;

    FileReplacer replacer (dest);
    if (replacer.stream() == nullptr)
        return false;
    const auto size = in.getTotalLength();
    const bool copied = replacer.stream()->writeFromInputStream (in, -1) == size;
    // finishWriting runs even after a short copy; the target is replaced only when the byte count
    // matched and the finish succeeded.
    return replacer.finishWriting() && copied && replacer.replaceTarget();
}

/** The file's place in the folder: its own name, or the first numbered sibling that is free
    or already holds the same content. */
juce::File destinationFor (const juce::File& source, const juce::File& folder)
{
    const auto name = platform::fileNameOf (source.getFullPathName());
    auto dest = folder.getChildFile (name);
    const auto stem = platform::fileStemOf (name);
    const auto extension = platform::fileExtensionOf (name);
    // A folder of that name counts as taken too. With other content in kick.wav, kick (2).wav is
    // tried next, then kick (3).wav.
    for (int n = 2; dest.exists() && ! (dest.existsAsFile() && dest.hasIdenticalContentTo (source)); ++n)
        dest = folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
    return dest;
}
} // namespace

CollectResult collectFiles (const juce::StringArray& sources, const juce::File& folder, std::atomic<float>* progress,
                            std::atomic<bool>* cancel)
{
    CollectResult result;
    if (! folder.createDirectory())
    {
        result.error = "Cannot create " + folder.getFullPathName();
        return result;
    }

    const int n = sources.size();
    for (int i = 0; i < n; ++i)
    {
        if (cancel != nullptr && cancel->load())
        {
            result.error = "Cancelled";
            break;
        }

        const juce::File source (sources[i]);
        if (source.getParentDirectory() == folder)
            continue;

        const auto dest = destinationFor (source, folder);
        // destinationFor returns an existing file only when its content matches the source, so
        // there is nothing left to copy then.
        if (! dest.existsAsFile() && ! copyInto (source, dest))
        {
            result.error = "Could not copy " + platform::fileNameOf (sources[i]);
            break;
        }

        result.pairs.emplace_back (sources[i], dest.getFullPathName());
        if (progress != nullptr)
            progress->store ((float)(i + 1) / (float)n);
    }
    return result;
}

} // namespace tsr
