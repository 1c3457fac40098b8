#include "FolderTree.h"

#include "FileCalls.h"
#include "ReparsePoints.h"

#if JUCE_WINDOWS
 #include <windows.h>

 #include <vector>
#else
 #include <cerrno>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ovrix::setup
{
namespace
{
#if JUCE_WINDOWS

/** The names in the folder behind the handle, read through the handle itself. */
juce::StringArray entryNamesOf (HANDLE folder)
{
    juce::StringArray names;
    std::vector<unsigned char> buffer (65536);
    auto kind = FileIdBothDirectoryRestartInfo;

    while (GetFileInformationByHandleEx (folder, kind, buffer.data(), (DWORD) buffer.size()))
    {
        kind = FileIdBothDirectoryInfo;

        for (size_t offset = 0;;)
        {
            const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*> (buffer.data() + offset);
            const juce::String name (found->FileName, (size_t) found->FileNameLength / sizeof (WCHAR));

            if (name != "." && name != "..")
                names.add (name);

            if (found->NextEntryOffset == 0)
                break;

            offset += found->NextEntryOffset;
        }
    }

    return names;
}

// The entry's folder is held open by the caller, so the path reaches into that very folder;
// the entry itself is opened on itself, never through a link, listed and deleted through that
// handle.
bool removeTreeEntry (const juce::File& entry)
{
    // No FILE_SHARE_DELETE: while it is open no one may rename or replace this entry.
    const auto handle = CreateFileW (entry.getFullPathName().toWideCharPointer(),
                                     DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        const auto error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

    const auto attributes = attributesOf (handle, entry);
    auto emptied = attributes.has_value();

    if (isFolder (attributes, true))
        for (const auto& name : entryNamesOf (handle))
        {
            const auto child = entry.getChildFile (name);
            files::beforeChange (child);
            emptied = removeTreeEntry (child) && emptied;
        }

    // A reparse point goes as itself; a folder only once it is empty.
    FILE_DISPOSITION_INFO disposition { TRUE };
    const auto deleted =
        emptied && SetFileInformationByHandle (handle, FileDispositionInfo, &disposition, sizeof (disposition)) != 0;
    CloseHandle (handle);
    return deleted;
}

bool removeTree (const juce::File& parent, const juce::File& folder, bool parentIsOurs)
{
    const auto held = holdFolder (parent, parentIsOurs);

    if (held == INVALID_HANDLE_VALUE)
    {
        if (! parentIsOurs)
            return ! folder.exists();

        const auto error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }

    // A junction held open still lets the path below it lead into the folder it names: a
    // parent of our own is used only when it is the folder itself.
    const auto refused = parentIsOurs && !isFolder (attributesOf (held, parent), true);
    const auto removed = ! refused && removeTreeEntry (folder);
    CloseHandle (held);
    return removed;
}

// Each folder is made while the one above it is held, and opened on itself once made: a link
// or a file put at its name, before the call that makes it or after, is refused.
bool makeFolders (const juce::File& root, const juce::Array<juce::File>& below)
{
    std::vector<HANDLE> held{holdFolder (root, false)};
    auto made = held.back() != INVALID_HANDLE_VALUE && isFolder (attributesOf (held.back(), root), false);

    for (const auto& folder : below)
    {
        if (!made)
            break;

        files::beforeChange (folder);

        // CreateDirectoryW refuses a name that is taken, whatever is there, a junction included.
        made = CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), nullptr) != 0 ||
               GetLastError() == ERROR_ALREADY_EXISTS;

        if (made)
        {
            held.push_back (holdFolder (folder, true));
            made = held.back() != INVALID_HANDLE_VALUE && isFolder (attributesOf (held.back(), folder), true);
        }
    }

    for (const auto handle : held)
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);

    return made;
}

#else

bool removeTreeEntry (int parentFd, const juce::File& entry)
{
    const auto name = entry.getFileName();
    const auto fd = ::openat (parentFd, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (fd < 0)
    {
        if (errno == ENOENT)
            return true;

        // A file or a link: the entry itself goes, whatever a link points at.
        if (errno == ENOTDIR || errno == ELOOP)
            return ::unlinkat (parentFd, name.toRawUTF8(), 0) == 0 || errno == ENOENT;

        return false;
    }

    auto* const folder = ::fdopendir (fd);

    if (folder == nullptr)
    {
        ::close (fd);
        return false;
    }

    juce::StringArray names;

    while (const auto* found = ::readdir (folder))
        if (const auto entryName = juce::String::fromUTF8 (found->d_name); entryName != "." && entryName != "..")
            names.add (entryName);

    auto emptied = true;

    for (const auto& childName : names)
    {
        const auto child = entry.getChildFile (childName);
        files::beforeChange (child);
        emptied = removeTreeEntry (::dirfd (folder), child) && emptied;
    }

    ::closedir (folder);

    // Removes the name only while it still names a folder: one swapped for a link meanwhile
    // stays, and so does the folder moved away, now outside this tree.
    return emptied && (::unlinkat (parentFd, name.toRawUTF8(), AT_REMOVEDIR) == 0 || errno == ENOENT);
}

bool removeTree (const juce::File& parent, const juce::File& folder, bool parentIsOurs)
{
    const auto parentFd = ::open (parent.getFullPathName().toRawUTF8(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parentIsOurs ? O_NOFOLLOW : 0));

    // A parent of our own that is a link is refused; one that is not there holds nothing.
    if (parentFd < 0)
        return parentIsOurs ? errno == ENOENT : (! folder.exists() && ! folder.isSymbolicLink());

    const auto removed = removeTreeEntry (parentFd, folder);
    ::close (parentFd);
    return removed;
}

// Each folder is made inside the one above it, opened as that very folder, and opened as
// itself once made: a link or a file put at its name, before the call that makes it or
// after, is refused.
bool makeFolders (const juce::File& root, const juce::Array<juce::File>& below)
{
    auto fd = ::open (root.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    for (const auto& folder : below)
    {
        if (fd < 0)
            return false;

        files::beforeChange (folder);

        // mkdirat refuses a name that is taken, whatever is there, a link included.
        const auto name = folder.getFileName();
        const auto next =
            ::mkdirat (fd, name.toRawUTF8(), 0777) == 0 || errno == EEXIST
                ? ::openat (fd, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                : -1;
        ::close (fd);
        fd = next;
    }

    if (fd < 0)
        return false;

    ::close (fd);
    return true;
}

#endif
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
