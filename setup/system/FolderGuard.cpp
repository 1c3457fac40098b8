#include "FolderGuard.h"

#include "ReparsePoints.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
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

#if JUCE_WINDOWS

struct FolderGuard::Held
{
    HANDLE handle = INVALID_HANDLE_VALUE;
};

FolderGuard::FolderGuard (const juce::File& root, const juce::File& file, Root rootKind)
    : rootIsOurs (rootKind == Root::ours)
{
    const auto path = foldersOnTheWay (root, file);

    for (int i = 0; i < path.size(); ++i)
    {
        const auto noLink = i > 0 || rootIsOurs;
        const auto handle = holdFolder (path[i], noLink);

        if (handle == INVALID_HANDLE_VALUE)
            return;

        folders.push_back ({ handle });

        if (!isFolder (attributesOf (handle, path[i]), noLink))
            return;
    }

    opened = ! path.isEmpty();
}

FolderGuard::~FolderGuard()
{
    for (const auto& folder : folders)
        CloseHandle (folder.handle);
}

bool FolderGuard::holds() const { return opened; }

#else

struct FolderGuard::Held
{
    int fd = -1;
    juce::File path;
    struct stat identity {};
};

FolderGuard::FolderGuard (const juce::File& root, const juce::File& file, Root rootKind)
    : rootIsOurs (rootKind == Root::ours)
{
    const auto path = foldersOnTheWay (root, file);

    for (int i = 0; i < path.size(); ++i)
    {
        // Each folder below the root is opened inside the one above it, never through a link.
        const auto fd = i == 0 ? ::open (path[i].getFullPathName().toRawUTF8(),
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rootIsOurs ? O_NOFOLLOW : 0))
                               : ::openat (folders.back().fd, path[i].getFileName().toRawUTF8(),
                                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (fd < 0)
            return;

        folders.push_back ({ fd, path[i], {} });

        if (::fstat (fd, &folders.back().identity) != 0)
            return;
    }

    opened = ! path.isEmpty();
}

FolderGuard::~FolderGuard()
{
    for (const auto& folder : folders)
        ::close (folder.fd);
}

bool FolderGuard::holds() const
{
    if (! opened)
        return false;

    for (size_t i = 0; i < folders.size(); ++i)
    {
        struct stat now {};
        const auto path = folders[i].path.getFullPathName().toRawUTF8();

        if ((i == 0 && ! rootIsOurs ? ::stat (path, &now) : ::lstat (path, &now)) != 0 || ! S_ISDIR (now.st_mode)
            || now.st_dev != folders[i].identity.st_dev || now.st_ino != folders[i].identity.st_ino)
            return false;
    }

    return true;
}

#endif

} // namespace ovrix::setup
