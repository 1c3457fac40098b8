#include "FolderTree.h"

#include "FileCalls.h"
#include "HeldFolder.h"

namespace ovrix::setup
{
namespace
{
// The entry is opened inside its held folder, as itself; a folder is held while its own
// entries go through its handle, and then removed by its name in the folder above once empty.
// A folder swapped for a link after its entries went is removed as the link it is, and one
// moved away is no longer in this tree.
bool removeTreeEntry (const HeldFolder& parent, const juce::String& name)
{
    auto emptied = true;

    if (auto folder = parent.openFolder (name); folder.isHeld())
    {
        for (const auto& entry : folder.names())
        {
            files::beforeChange (folder.child (entry));
            emptied = removeTreeEntry (folder, entry) && emptied;
        }
    }

    // A file or a link goes as itself, whatever a link points at; a folder only once empty.
    return emptied && parent.remove (name);
}

bool removeTree (const juce::File& parent, const juce::File& folder, bool parentIsOurs)
{
    const auto held = HeldFolder::open (parent, parentIsOurs);

    // A parent of our own that is a link is refused; one that is not there holds nothing.
    if (!held.isHeld())
        return parentIsOurs ? !parent.exists() && !parent.isSymbolicLink()
                            : !folder.exists() && !folder.isSymbolicLink();

    return removeTreeEntry (held, folder.getFileName());
}

// Each folder is made inside the one above it, held, by the call that opens it, and opened as
// itself: a link or a file put at its name, before that call or after, is refused.
bool makeFolders (const juce::File& root, const juce::Array<juce::File>& below)
{
    auto held = HeldFolder::open (root, false);

    for (const auto& folder : below)
    {
        if (!held.isHeld())
            return false;

        files::beforeChange (folder);
        held = held.makeFolder (folder.getFileName());
    }

    // The folder made must be the one the path names: one made inside a folder that was moved
    // away meanwhile, with another put in its place, is not where it was asked for.
    return held.isHeld() &&
           (below.isEmpty() || HeldFolder::open (below.getLast(), true).identity() == held.identity());
}
} // namespace

bool deleteFolderTree (const juce::File& folder, FolderGuard::Root parentKind)
{
    const auto parent = folder.getParentDirectory();

    if (folder == juce::File() || parent == folder)
        return false;

    // Before the parent is opened: a folder swapped in up to that moment is met by it.
    files::beforeChange (folder);
    return removeTree (parent, folder, parentKind == FolderGuard::Root::ours) && ! folder.exists()
           && ! folder.isSymbolicLink();
}

bool makeFolderTree (const juce::File& root, const juce::File& folder)
{
    juce::Array<juce::File> below;

    for (auto level = folder; level != root; level = level.getParentDirectory())
    {
        if (!level.isAChildOf (root))
            return false;

        below.insert (0, level);
    }

    return (root.isDirectory() || root.createDirectory().wasOk()) && makeFolders (root, below);
}

} // namespace ovrix::setup
