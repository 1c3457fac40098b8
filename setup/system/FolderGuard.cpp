#include "FolderGuard.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace ovrix::setup
{
namespace
{
// The root, then each folder below it down to the file's own folder; empty when the file
// does not lie below the root.
juce::Array<juce::File> foldersOnTheWay (const juce::File& root, const juce::File& file)
{
    juce::Array<juce::File> below;

    for (auto folder = file.getParentDirectory(); folder != root; folder = folder.getParentDirectory())
    {
        if (! folder.isAChildOf (root))
            return {};

        below.insert (0, folder);
    }

    below.insert (0, root);
    return below;
}
} // namespace

FolderGuard::FolderGuard (const juce::File& root, const juce::File& file, Root rootKind)
    : rootIsOurs (rootKind == Root::ours)
{
    const auto path = foldersOnTheWay (root, file);

    // Each folder below the root is opened inside the one above it, as itself.
    for (int i = 0; i < path.size(); ++i)
    {
        auto held = i == 0 ? HeldFolder::open (path[i], rootIsOurs)
                           : folders.back().openFolder (path[i].getFileName());

        if (!held.isHeld())
            return;

        folders.push_back (std::move (held));
    }

    opened = ! path.isEmpty();
}

FolderGuard::~FolderGuard() = default;

const HeldFolder& FolderGuard::folder() const
{
    static const HeldFolder none;
    return opened ? folders.back() : none;
}

#if JUCE_WINDOWS

bool FolderGuard::holds() const { return opened; }

#else

bool FolderGuard::holds() const
{
    if (! opened)
        return false;

    for (size_t i = 0; i < folders.size(); ++i)
    {
        struct stat now {};
        const auto path = folders[i].path().getFullPathName().toRawUTF8();
        const auto identity = folders[i].identity();

        if ((i == 0 && !rootIsOurs ? ::stat (path, &now) : ::lstat (path, &now)) != 0 ||
            !S_ISDIR (now.st_mode) || !identity.has_value() || now.st_dev != identity->volume ||
            now.st_ino != identity->index)
            return false;
    }

    return true;
}

#endif

} // namespace ovrix::setup
