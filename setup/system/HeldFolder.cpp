/*
 * Opens, makes, lists, renames and removes entries relative to an open folder handle, so a path
 * swapped underneath cannot redirect the work. HeldFolder owns the handle of a folder and hands
 * out OpenFile objects, which own the handle of one file. There are two implementations, NT calls
 * on Windows and the *at family elsewhere, and both check the entry name before the system sees
 * it. Failure shows as an object that holds nothing, a false or a -1, so callers test the result
 * before they go on. Both types are moved, and the moved-from object is left without a handle.
 */
#include "HeldFolder.h"

#include "ReparsePoints.h"

#include <utility>
#include <vector>

#if JUCE_WINDOWS
#include <windows.h>
#include <winternl.h>
#else
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ovrix::setup
{
namespace
{
// One entry of the folder: never a path that leads out of it or through another folder.
bool isEntryName (const juce::String& name)
{
#if JUCE_WINDOWS
    // A colon would name a stream of a file.
    const auto separators = "/\\:";
#else
    const auto separators = "/";
#endif
    // "a/b" would pass through another folder, and "." and ".." would name the folder itself or
    // the one above it, so only a single plain component gets through.
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf (separators);
}
} // namespace

#if JUCE_WINDOWS

namespace
{
bool isValid (void* handle)
{
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

// The volume is part of the identity because a file index is unique only within its volume.
std::optional<FileIdentity> identityOf (HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info{};

    if (GetFileInformationByHandle (handle, &info) == 0)
        return std::nullopt;

    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 4294967298.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<juce::uint64> (info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

/** Opens or makes the entry at the name inside the folder, as itself; INVALID_HANDLE_VALUE
    with the reason in GetLastError when it cannot. */
HANDLE openEntry (HANDLE folder, const juce::String& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                  ULONG options)
{
    // Without a valid folder handle the name would not be resolved relative to anything held. The
    // error set here is not one that isMissing accepts, so kindOf answers other and remove answers
    // false for a bad name, not "already gone".
    if (!isValid (folder) || !isEntryName (name))
    {
        SetLastError (ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }

    // The buffer is borrowed from name and must not outlive it. Both lengths count bytes without a
    // terminator: "abc" gives 6.
    const auto* wide = name.toWideCharPointer();
    UNICODE_STRING objectName;
    objectName.Buffer = const_cast<PWSTR> (wide);
    objectName.Length = static_cast<USHORT> (wcslen (wide) * sizeof (WCHAR));
    objectName.MaximumLength = objectName.Length;

    OBJECT_ATTRIBUTES attributes;
    // The folder handle goes in as the root directory, which makes the lookup start at the held
    // folder itself, wherever its path leads by now.
    InitializeObjectAttributes (&attributes, &objectName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    // FILE_OPEN_REPARSE_POINT is what opens a link as itself instead of its target. SYNCHRONIZE
    // has to accompany FILE_SYNCHRONOUS_IO_NONALERT, or the call is refused.
    const auto status = NtCreateFile (
        &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
        options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);

    // NT reports failure as a negative status and leaves GetLastError alone, so the code is
    // translated for callers that ask isMissing.
    if (status < 0)
    {
        SetLastError (RtlNtStatusToDosError (status));
        return INVALID_HANDLE_VALUE;
    }

    return handle;
}

// Must be asked right after the failed open, before another call changes the last error. Access
// denied or a sharing conflict does not count as missing.
bool isMissing (DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Folders are held for listing and without delete sharing: the handle must ask for data
// access, since one that asks for attributes alone takes no part in the sharing check.
constexpr ACCESS_MASK folderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr ULONG folderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
// For single entries: the open then does not fail merely because someone else already has the
// entry open for reading, writing or deleting.
constexpr ULONG anySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Setting a file's attributes takes only these; it would refuse the others a file may have.
constexpr DWORD settableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY |
                                     FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
} // namespace

OpenFile::~OpenFile()
{
    close();
}

// Leaves the source with an invalid handle, so that only one of the two destructors closes it.
OpenFile::OpenFile (OpenFile&& other) noexcept : handle (std::exchange (other.handle, INVALID_HANDLE_VALUE))
{
}

// Closes the file held so far before taking the other one; the self check keeps a file assigned to
// itself open.
OpenFile& OpenFile::operator= (OpenFile&& other) noexcept
{
    if (this != &other)
    {
        close();
        handle = std::exchange (other.handle, INVALID_HANDLE_VALUE);
    }

    return *this;
}

bool OpenFile::isOpen() const
{
    return isValid (handle);
}

// Returns true only when all bytes went out. After a false, part of the data may already be in the
// file.
bool OpenFile::write (const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        // WriteFile takes a 32-bit count, so a larger size_t must be split. 2621440 bytes go as
        // 1048576, 1048576 and 524288.
        constexpr size_t largestWrite = 1 << 20;
        const auto chunk = static_cast<DWORD> (size < largestWrite ? size : largestWrite);
        DWORD written = 0;

        if (WriteFile (handle, bytes, chunk, &written, nullptr) == 0 || written == 0)
            return false;

        bytes += written;
        size -= written;
    }

    return true;
}

// Returns the number of bytes read, 0 at the end of the file and -1 on failure. A negative size is
// treated as 0.
int OpenFile::read (void* buffer, int size)
{
    DWORD got = 0;
    return ReadFile (handle, buffer, static_cast<DWORD> (juce::jmax (0, size)), &got, nullptr) != 0
               ? static_cast<int> (got)
               : -1;
}

juce::int64 OpenFile::size() const
{
    LARGE_INTEGER length{};
    return GetFileSizeEx (handle, &length) != 0 ? static_cast<juce::int64> (length.QuadPart) : -1;
}

std::optional<FileIdentity> OpenFile::identity() const
{
    return identityOf (handle);
}

// On Windows this carries over the last write time and nothing else. The target handle needs the
// right to write attributes, which createFile gives and openFile gives only with attributesToo.
bool OpenFile::takeAttributesOf (const OpenFile& source)
{
    BY_HANDLE_FILE_INFORMATION from{};

    if (GetFileInformationByHandle (source.handle, &from) == 0)
        return false;

    // Times and attributes left 0 stay as they are.
    FILE_BASIC_INFO info{};
    info.LastWriteTime.LowPart = from.ftLastWriteTime.dwLowDateTime;
    info.LastWriteTime.HighPart = static_cast<LONG> (from.ftLastWriteTime.dwHighDateTime);
    return SetFileInformationByHandle (handle, FileBasicInfo, &info, sizeof (info)) != 0;
}

bool OpenFile::setModificationTime (juce::int64 milliseconds)
{
    // Windows counts 100 ns steps from 1601.
    constexpr juce::int64 from1601 = 11644473600000LL;
    // Moves the 1970 epoch to 1601, then turns milliseconds into 100 ns steps: 0 becomes
    // 116444736000000000.
    const auto ticks = (milliseconds + from1601) * 10000;
    FILE_BASIC_INFO info{};
    info.LastWriteTime.QuadPart = ticks;
    return SetFileInformationByHandle (handle, FileBasicInfo, &info, sizeof (info)) != 0;
}

// Goes by the full path and follows links, unlike the files opened through a HeldFolder. Sharing
// for reading only keeps others from writing, renaming or deleting the file while it is open.
OpenFile OpenFile::openForReading (const juce::File& file)
{
    return OpenFile (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// True only when an open file was closed without error, so a second call returns false. The handle
// is forgotten either way, which lets the destructor call this again without a double close.
bool OpenFile::close()
{
    const auto closed = isOpen() && CloseHandle (handle) != 0;
    handle = INVALID_HANDLE_VALUE;
    return closed;
}

HeldFolder::~HeldFolder()
{
    if (isHeld())
        CloseHandle (handle);
}

HeldFolder::HeldFolder (HeldFolder&& other) noexcept
    : folderPath (std::move (other.folderPath)), handle (std::exchange (other.handle, INVALID_HANDLE_VALUE))
{
}

// The folder held so far is released before the new one is taken. makeFolders relies on this when
// it steps down by assigning the result of held.makeFolder to held: the child is already open by
// then.
HeldFolder& HeldFolder::operator= (HeldFolder&& other) noexcept
{
    if (this != &other)
    {
        if (isHeld())
            CloseHandle (handle);

        folderPath = std::move (other.folderPath);
        handle = std::exchange (other.handle, INVALID_HANDLE_VALUE);
    }

    return *this;
}

bool HeldFolder::isHeld() const
{
    return isValid (handle);
}

std::optional<FileIdentity> HeldFolder::identity() const
{
    return identityOf (handle);
}

// The handle is owned by held before its attributes are checked, so a refused folder is closed on
// return. The std::move is needed because the conditional would otherwise ask for a copy.
HeldFolder HeldFolder::open (const juce::File& folder, bool asItself)
{
    HeldFolder held (holdFolder (folder, asItself), folder);
    return held.isHeld() && isFolder (attributesOf (held.handle, folder), asItself) ? std::move (held)
                                                                                    : HeldFolder();
}

// FILE_DIRECTORY_FILE turns away plain files but not a junction, which is a directory too; the
// attribute check after the open is there for that.
HeldFolder HeldFolder::openFolder (const juce::String& name) const
{
    HeldFolder held (openEntry (handle, name, folderAccess, folderSharing, FILE_OPEN, FILE_DIRECTORY_FILE),
                     child (name));
    return held.isHeld() && isFolder (attributesOf (held.handle, held.folderPath), true) ? std::move (held)
                                                                                         : HeldFolder();
}

// The result does not tell whether the folder is new or was there before.
HeldFolder HeldFolder::makeFolder (const juce::String& name) const
{
    // FILE_OPEN_IF makes the folder when the name is free and otherwise opens what stands
    // there as itself, which must then be a real folder.
    HeldFolder held (openEntry (handle, name, folderAccess, folderSharing, FILE_OPEN_IF, FILE_DIRECTORY_FILE),
                     child (name));
    return held.isHeld() && isFolder (attributesOf (held.handle, held.folderPath), true) ? std::move (held)
                                                                                         : HeldFolder();
}

// Collects all names before returning, so a caller may remove entries while it goes through the
// list.
juce::StringArray HeldFolder::names() const
{
    juce::StringArray found;
    std::vector<unsigned char> buffer (65536);
    // The first call restarts the listing, so names can be asked for repeatedly on one handle;
    // later calls continue where the last one stopped, until a call fails, as it does after the
    // last entry.
    auto kind = FileIdBothDirectoryRestartInfo;

    while (isHeld() &&
           GetFileInformationByHandleEx (handle, kind, buffer.data(), static_cast<DWORD> (buffer.size())))
    {
        kind = FileIdBothDirectoryInfo;

        for (size_t offset = 0;;)
        {
            // NextEntryOffset counts from the current entry, and 0 marks the last one in this
            // buffer. Offsets of 112, 120 and 0 put three entries at 0, 112 and 232.
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*> (buffer.data() + offset);
            // The name has no terminator and its length is in bytes: 10 bytes are 5 characters.
            const juce::String name (entry->FileName,
                                     static_cast<size_t> (entry->FileNameLength) / sizeof (WCHAR));

            if (name != "." && name != "..")
                found.add (name);

            if (entry->NextEntryOffset == 0)
                break;

            offset += entry->NextEntryOffset;
        }
    }

    return found;
}

HeldFolder::Kind HeldFolder::kindOf (const juce::String& name) const
{
    const auto entry = openEntry (handle, name, FILE_READ_ATTRIBUTES, anySharing, FILE_OPEN, 0);

    // Only an entry that is surely absent gives none. One that cannot be opened for another reason
    // gives other, so it is not mistaken for a free name.
    if (entry == INVALID_HANDLE_VALUE)
        return isMissing (GetLastError()) ? Kind::none : Kind::other;

    const auto attributes = attributesOf (entry, child (name));
    CloseHandle (entry);

    if (!attributes.has_value())
        return Kind::other;

    // Tested before the directory attribute, because a junction or a link to a folder carries
    // both.
    if ((*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return Kind::link;

    return (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::folder : Kind::file;
}

// Others may read the file while it is open, but not write or delete it. On Windows rename and
// remove ask for delete access, so the returned file must be closed before either is used on it.
OpenFile HeldFolder::createFile (const juce::String& name) const
{
    // FILE_CREATE refuses a name that is taken, whatever is there, a link included.
    return OpenFile (openEntry (handle, name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                FILE_CREATE, FILE_NON_DIRECTORY_FILE));
}

// attributesToo asks for the right that setModificationTime and takeAttributesOf need on the
// handle.
OpenFile HeldFolder::openFile (const juce::String& name, bool attributesToo) const
{
    OpenFile file (openEntry (handle, name, GENERIC_READ | (attributesToo ? FILE_WRITE_ATTRIBUTES : 0),
                              anySharing, FILE_OPEN, FILE_NON_DIRECTORY_FILE));

    // The open does not follow a link but yields the link itself, so it is recognised by its
    // attribute here; the return closes it.
    if (const auto attributes = file.isOpen() ? attributesOf (file.handle, child (name)) : std::nullopt;
        !attributes.has_value() || (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return {};

    return file;
}

// An entry that is already missing counts as removed, even when only names an identity.
bool HeldFolder::remove (const juce::String& name, const std::optional<FileIdentity>& only) const
{
    // Fails while a HeldFolder is open on the same entry, since that handle does not share
    // deletion. removeTreeEntry therefore lets its folder go out of scope before it calls this.
    const auto entry = openEntry (handle, name, DELETE | FILE_READ_ATTRIBUTES, anySharing, FILE_OPEN, 0);

    if (entry == INVALID_HANDLE_VALUE)
        return isMissing (GetLastError());

    // A reparse point goes as itself; a folder only when it is empty.
    FILE_DISPOSITION_INFO disposition{TRUE};
    // Identity check and deletion use the same handle, so they concern the same entry even if the
    // name is given to another in between. An identity that cannot be read matches nothing.
    const auto removed =
        (!only.has_value() || identityOf (entry) == only) &&
        SetFileInformationByHandle (entry, FileDispositionInfo, &disposition, sizeof (disposition)) != 0;
    // The deletion takes effect when the handle closes, so it must not be kept open.
    CloseHandle (entry);
    return removed;
}

bool HeldFolder::rename (const juce::String& from, const juce::String& to, bool replace,
                         const std::optional<FileIdentity>& only) const
{
    // Only the new name is checked here; openEntry checks the old one.
    if (!isEntryName (to))
        return false;

    const auto entry = openEntry (handle, from, DELETE | FILE_READ_ATTRIBUTES, anySharing, FILE_OPEN, 0);

    if (entry == INVALID_HANDLE_VALUE)
        return false;

    // The new name is one of this folder's, with the held folder as its root.
    const auto* wide = to.toWideCharPointer();
    const auto nameBytes = wcslen (wide) * sizeof (WCHAR);
    // The name follows the structure in the same block, so the size is that of the structure plus
    // the name's bytes.
    std::vector<unsigned char> buffer (sizeof (FILE_RENAME_INFORMATION) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*> (buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    // Makes the new name relative to the held folder, so the entry cannot land anywhere else.
    info->RootDirectory = handle;
    info->FileNameLength = static_cast<ULONG> (nameBytes);
    std::memcpy (info->FileName, wide, nameBytes);

    IO_STATUS_BLOCK io{};
    const auto renamed = (!only.has_value() || identityOf (entry) == only) &&
                         NtSetInformationFile (entry, &io, info, static_cast<ULONG> (buffer.size()),
                                               FileRenameInformation) >= 0;
    CloseHandle (entry);
    return renamed;
}

bool HeldFolder::markSystem (const juce::String& name, bool hiddenToo) const
{
    const auto entry =
        openEntry (handle, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, anySharing, FILE_OPEN, 0);

    if (entry == INVALID_HANDLE_VALUE)
        return false;

    const DWORD wanted = FILE_ATTRIBUTE_SYSTEM | (hiddenToo ? FILE_ATTRIBUTE_HIDDEN : 0);
    FILE_BASIC_INFO now{};
    auto marked = GetFileInformationByHandleEx (entry, FileBasicInfo, &now, sizeof (now)) != 0;

    // Nothing is written when the wanted attributes are already set.
    if (marked && (now.FileAttributes & wanted) != wanted)
    {
        // Times left 0 stay as they are.
        FILE_BASIC_INFO change{};
        // The existing attributes are kept, as the new value replaces the whole set: 0x21
        // (read-only, archive) with hiddenToo becomes 0x27.
        change.FileAttributes = (now.FileAttributes & settableAttributes) | wanted;
        marked = SetFileInformationByHandle (entry, FileBasicInfo, &change, sizeof (change)) != 0;
    }

    CloseHandle (entry);
    return marked;
}

#else

namespace
{
// Inode numbers repeat across file systems, hence the device. The optional return type lets
// callers write this and std::nullopt as the two sides of one conditional.
std::optional<FileIdentity> identityOf (const struct stat& info)
{
    return FileIdentity{static_cast<juce::uint64> (info.st_dev), static_cast<juce::uint64> (info.st_ino)};
}

// Looks at the entry itself, so a link gives its own identity and not its target's.
std::optional<FileIdentity> identityAt (int folder, const juce::String& name)
{
    struct stat info
    {
    };
    return ::fstatat (folder, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? identityOf (info)
                                                                                 : std::nullopt;
}
} // namespace

OpenFile::~OpenFile()
{
    close();
}

OpenFile::OpenFile (OpenFile&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

OpenFile& OpenFile::operator= (OpenFile&& other) noexcept
{
    if (this != &other)
    {
        close();
        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

bool OpenFile::isOpen() const
{
    return fd >= 0;
}

bool OpenFile::write (const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        // May write less than asked; the loop goes on with the rest. An interrupted call has
        // written nothing and is repeated.
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        // A result of 0 counts as failure too, otherwise the loop could run forever.
        if (written <= 0)
            return false;

        bytes += written;
        size -= static_cast<size_t> (written);
    }

    return true;
}

int OpenFile::read (void* buffer, int size)
{
    // Repeats only when a signal interrupted the call. Otherwise the result is the byte count, 0
    // at the end or -1, and it may be less than size before the end.
    for (;;)
    {
        const auto got = ::read (fd, buffer, static_cast<size_t> (juce::jmax (0, size)));

        if (got >= 0 || errno != EINTR)
            return static_cast<int> (got);
    }
}

juce::int64 OpenFile::size() const
{
    struct stat info
    {
    };
    return ::fstat (fd, &info) == 0 ? static_cast<juce::int64> (info.st_size) : -1;
}

std::optional<FileIdentity> OpenFile::identity() const
{
    struct stat info
    {
    };
    return ::fstat (fd, &info) == 0 ? identityOf (info) : std::nullopt;
}

// A copy of a program must run as the program does.
bool OpenFile::takeAttributesOf (const OpenFile& source)
{
    struct stat from
    {
    }, own{};

    if (::fstat (source.fd, &from) != 0)
        return false;

    constexpr mode_t anyExecuteBit = S_IXUSR | S_IXGRP | S_IXOTH;
    // A source without an execute bit changes nothing and succeeds. One bit is enough to set all
    // three: an own mode of 0644 becomes 0755 even when the source has 0700.
    return (from.st_mode & anyExecuteBit) == 0 ||
           (::fstat (fd, &own) == 0 && ::fchmod (fd, own.st_mode | anyExecuteBit) == 0);
}

bool OpenFile::setModificationTime (juce::int64 milliseconds)
{
    // Rounds down before 1970 as well, because the nanoseconds must not be negative: -1500 ms
    // gives -2 seconds and 500000000 ns.
    const auto seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    // The first entry is the access time, which UTIME_OMIT leaves as it is.
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t> (seconds), static_cast<long> ((milliseconds - seconds * 1000) * 1000000)}};
    return ::futimens (fd, times) == 0;
}

OpenFile OpenFile::openForReading (const juce::File& file)
{
    // Follows links, as on Windows. O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    return OpenFile (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC));
}

bool OpenFile::close()
{
    const auto closed = isOpen() && ::close (fd) == 0;
    // Given up even when close failed: the number may soon belong to another file, which a second
    // close would hit.
    fd = -1;
    return closed;
}

HeldFolder::~HeldFolder()
{
    if (isHeld())
        ::close (fd);
}

HeldFolder::HeldFolder (HeldFolder&& other) noexcept
    : folderPath (std::move (other.folderPath)), fd (std::exchange (other.fd, -1))
{
}

HeldFolder& HeldFolder::operator= (HeldFolder&& other) noexcept
{
    if (this != &other)
    {
        if (isHeld())
            ::close (fd);

        folderPath = std::move (other.folderPath);
        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

bool HeldFolder::isHeld() const
{
    return fd >= 0;
}

std::optional<FileIdentity> HeldFolder::identity() const
{
    struct stat info
    {
    };
    return ::fstat (fd, &info) == 0 ? identityOf (info) : std::nullopt;
}

HeldFolder HeldFolder::open (const juce::File& folder, bool asItself)
{
    // O_NOFOLLOW concerns the last component only, so links higher up in the path are still
    // followed. A failed open gives -1, which is a folder that is not held.
    return HeldFolder (::open (folder.getFullPathName().toRawUTF8(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC | (asItself ? O_NOFOLLOW : 0)),
                       folder);
}

HeldFolder HeldFolder::openFolder (const juce::String& name) const
{
    // openat would ignore the held folder for an absolute path and leave it through "..", so the
    // name check has to come first.
    if (!isHeld() || !isEntryName (name))
        return {};

    return HeldFolder (::openat (fd, name.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                       child (name));
}

HeldFolder HeldFolder::makeFolder (const juce::String& name) const
{
    // mkdirat refuses a name that is taken, whatever is there, a link included.
    if (!isHeld() || !isEntryName (name) || (::mkdirat (fd, name.toRawUTF8(), 0777) != 0 && errno != EEXIST))
        return {};

    // mkdirat returns no descriptor, so a second call opens the folder. Whatever stands at the
    // name by then, new or old, must pass openFolder, which fails on a link or a file.
    return openFolder (name);
}

juce::StringArray HeldFolder::names() const
{
    juce::StringArray found;
    // closedir closes the descriptor it was given, so the listing gets a duplicate and fd stays
    // open. The duplicate shares its read position with fd, which is why the listing is rewound
    // before it is read.
    const auto own = isHeld() ? ::dup (fd) : -1;
    auto* const folder = own >= 0 ? ::fdopendir (own) : nullptr;

    if (folder == nullptr)
    {
        // When fdopendir fails it has not taken the descriptor over, so it is closed here.
        if (own >= 0)
            ::close (own);

        return found;
    }

    ::rewinddir (folder);

    while (const auto* entry = ::readdir (folder))
        if (const auto name = juce::String::fromUTF8 (entry->d_name); name != "." && name != "..")
            found.add (name);

    ::closedir (folder);
    return found;
}

HeldFolder::Kind HeldFolder::kindOf (const juce::String& name) const
{
    struct stat info
    {
    };

    // Other rather than none, so that a refused name is not taken for a free one.
    if (!isHeld() || !isEntryName (name))
        return Kind::other;

    if (::fstatat (fd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Kind::none : Kind::other;

    if (S_ISLNK (info.st_mode))
        return Kind::link;

    if (S_ISDIR (info.st_mode))
        return Kind::folder;

    // Pipes, sockets and devices are other.
    return S_ISREG (info.st_mode) ? Kind::file : Kind::other;
}

OpenFile HeldFolder::createFile (const juce::String& name) const
{
    // O_EXCL refuses a name that is taken, whatever is there, a link included; O_NOFOLLOW says
    // the same of a link once more.
    if (!isHeld() || !isEntryName (name))
        return {};

    return OpenFile (
        ::openat (fd, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

// The flag is unused here: changing times or mode depends on the file's owner, not on how the
// descriptor was opened.
OpenFile HeldFolder::openFile (const juce::String& name, bool) const
{
    if (!isHeld() || !isEntryName (name))
        return {};

    // O_NONBLOCK: a pipe put at the name is not waited on.
    OpenFile file (::openat (fd, name.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };

    // The check is made on the opened descriptor, so it describes the very file that is returned.
    // Folders, pipes and devices are refused.
    if (!file.isOpen() || ::fstat (file.fd, &info) != 0 || !S_ISREG (info.st_mode))
        return {};

    return file;
}

bool HeldFolder::remove (const juce::String& name, const std::optional<FileIdentity>& only) const
{
    if (!isHeld() || !isEntryName (name))
        return false;

    struct stat info
    {
    };

    // Already gone counts as removed, as on Windows.
    if (::fstatat (fd, name.toRawUTF8(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    if (only.has_value() && identityOf (info) != only)
        return false;

    // unlinkat needs AT_REMOVEDIR for a folder and refuses it for anything else; a folder with
    // entries left in it is not removed. An entry that vanished since the look counts as removed.
    return ::unlinkat (fd, name.toRawUTF8(), S_ISDIR (info.st_mode) ? AT_REMOVEDIR : 0) == 0 ||
           errno == ENOENT;
}

bool HeldFolder::rename (const juce::String& from, const juce::String& to, bool replace,
                         const std::optional<FileIdentity>& only) const
{
    if (!isHeld() || !isEntryName (from) || !isEntryName (to))
        return false;

    if (only.has_value() && identityAt (fd, from) != only)
        return false;

    // renameat replaces an existing target by itself, so it serves only when replacing is allowed.
    if (replace)
        return ::renameat (fd, from.toRawUTF8(), fd, to.toRawUTF8()) == 0;

    if (::renameat2 (fd, from.toRawUTF8(), fd, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;

    // A file system that cannot refuse a taken name in the rename itself gets a look first.
    struct stat taken
    {
    };
    // The order matters: errno still comes from renameat2 in the first test and from fstatat in
    // the third. A taken name normally fails with EEXIST and so ends at the first test.
    return errno == EINVAL && ::fstatat (fd, to.toRawUTF8(), &taken, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT && ::renameat (fd, from.toRawUTF8(), fd, to.toRawUTF8()) == 0;
}

// There are no such attributes to set here, so this only reports whether a real file or folder
// stands at the name; a link or a missing entry gives false.
bool HeldFolder::markSystem (const juce::String& name, bool) const
{
    const auto kind = kindOf (name);
    return kind == Kind::file || kind == Kind::folder;
}

#endif

} // namespace ovrix::setup
