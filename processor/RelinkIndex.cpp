#include "RelinkIndex.h"

#include <set>

namespace tsr
{
namespace
{
struct Walk
{
    const std::set<juce::String>& wanted;
    std::map<juce::String, juce::File>& found;
    const std::atomic<bool>* cancel;

    bool cancelled() const { return cancel != nullptr && cancel->load(); }
    bool complete() const { return found.size() == wanted.size(); }

    /** The folder's entries, files first, each kind by name. */
    static juce::Array<juce::File> entries (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*",
                                            juce::File::FollowSymlinks::no);
        auto folders = folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false,
                                              "*", juce::File::FollowSymlinks::no);
        files.sort();
        folders.sort();
        files.addArray (folders);
        return files;
    }

    void visit (const juce::File& entry)
    {
        if (cancelled() || complete())
            return;
        if (entry.isDirectory())
        {
            if (!entry.isSymbolicLink())
                for (const auto& child : entries (entry))
                    visit (child);
            return;
        }
        const auto name = entry.getFileName();
        if (wanted.count (name) != 0)
            found.emplace (name, entry); // keeps the first of a name
    }
};
} // namespace

std::map<juce::String, juce::File> RelinkIndex::find (const juce::File& folder, const juce::StringArray& wantedNames,
                                                      std::atomic<float>* progress, const std::atomic<bool>* cancel)
{
    std::set<juce::String> wanted;
    for (const auto& name : wantedNames)
        if (name.isNotEmpty())
            wanted.insert (name);

    std::map<juce::String, juce::File> found;
    if (wanted.empty() || !folder.isDirectory())
        return found;

    Walk walk{wanted, found, cancel};
    const auto top = Walk::entries (folder);
    for (int i = 0; i < top.size(); ++i)
    {
        walk.visit (top.getReference (i));
        if (progress != nullptr)
            progress->store ((float)(i + 1) / (float)top.size());
    }
    return found;
}

} // namespace tsr
