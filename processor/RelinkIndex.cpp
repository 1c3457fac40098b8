/*
 * Searches a folder tree for files by name and picks the likeliest among several of one name. find
 * turns the wanted names into a set, then lets Walk visit each top-level entry in turn and collect
 * the matches. bestMatch works on path text alone: it turns each path into its folder names,
 * innermost first, and scores how many agree in a row.
 */
#include "RelinkIndex.h"

#include <set>

namespace tsr
{
namespace
{
struct Walk
{
    const std::set<juce::String>& wanted;
    RelinkIndex::Candidates& found;
    const std::atomic<bool>* cancel;

    bool cancelled() const { return cancel != nullptr && cancel->load(); }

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
        if (cancelled())
            return;
        if (entry.isDirectory())
        {
            // A linked folder is neither entered nor matched as a file.
            if (!entry.isSymbolicLink())
                for (const auto& child : entries (entry))
                    visit (child);
            return;
        }
        const auto name = entry.getFileName();
        if (wanted.count (name) != 0)
            found[name].push_back (entry);
    }
};

/** The folder names of a path, innermost first; either separator, empty names skipped. */
juce::StringArray foldersUpward (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path.replaceCharacter ('\\', '/'), "/", {});
    parts.removeEmptyStrings();
    if (!parts.isEmpty())
        parts.remove (parts.size() - 1); // the file name
    juce::StringArray upward;
    for (int i = parts.size(); --i >= 0;)
        upward.add (parts[i]);
    return upward;
}

// Counts agreeing folders up to the first difference: "808", "Kits", "A" against "808", "kits",
// "B" gives 2, and whatever lies above the difference no longer counts.
int agreeingFolders (const juce::StringArray& a, const juce::StringArray& b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a[n].equalsIgnoreCase (b[n]))
        ++n;
    return n;
}
} // namespace

RelinkIndex::Candidates RelinkIndex::find (const juce::File& folder, const juce::StringArray& wantedNames,
                                           std::atomic<float>* progress, const std::atomic<bool>* cancel)
{
    std::set<juce::String> wanted;
    for (const auto& name : wantedNames)
        if (name.isNotEmpty())
            wanted.insert (name);

    Candidates found;
    // Returns without touching progress, so a caller must not wait for it to reach 1.
    if (wanted.empty() || !folder.isDirectory())
        return found;

    Walk walk{wanted, found, cancel};
    const auto top = Walk::entries (folder);
    // With four top-level entries progress goes 0.25, 0.5, 0.75, 1, however large each one is.
    // After a cancel the remaining visits return at once, so reaching 1 does not prove a full
    // walk.
    for (int i = 0; i < top.size(); ++i)
    {
        walk.visit (top.getReference (i));
        if (progress != nullptr)
            progress->store ((float)(i + 1) / (float)top.size());
    }
    return found;
}

juce::String RelinkIndex::bestMatch (const juce::String& missingPath, const juce::StringArray& candidatePaths)
{
    const auto missing = foldersUpward (missingPath);
    juce::String best;
    // Starting below zero lets the first candidate win even when no folder agrees; the strict
    // comparison then keeps the earliest of equals.
    int bestScore = -1;
    for (const auto& candidate : candidatePaths)
        if (const int score = agreeingFolders (missing, foldersUpward (candidate)); score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    return best;
}

} // namespace tsr
