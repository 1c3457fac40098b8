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
    for (int n = 2; dest.exists() && ! (dest.existsAsFile() && sameFileContent (source, dest)); ++n)
        dest = folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
    return dest;
}
} // namespace

bool sameFileContent (const juce::File& a, const juce::File& b)
{
    if (a.getSize() != b.getSize())
        return false;

    juce::FileInputStream inA (a), inB (b);
    if (! inA.openedOk() || ! inB.openedOk())
        return false;

    std::array<char, 65536> bufferA{}, bufferB{};
    for (;;)
    {
        const int readA = inA.read (bufferA.data(), (int)bufferA.size());
        const int readB = inB.read (bufferB.data(), (int)bufferB.size());
        if (readA != readB || std::memcmp (bufferA.data(), bufferB.data(), (size_t)std::max (readA, 0)) != 0)
            return false;
        if (readA <= 0)
            return true;
    }
}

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
