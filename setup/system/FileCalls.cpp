#include "FileCalls.h"

#include "platform/PlainFiles.h"

#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ovrix::setup
{

#if JUCE_WINDOWS

bool isFileLocked (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return true;

    CloseHandle (handle);
    return false;
}

namespace files
{
namespace
{
// Setting a file's attributes takes only these; it would refuse the others a file may have.
constexpr DWORD settableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Adds attributes to those a file or folder has; true when it has them all afterwards.
bool addAttributes (const juce::File& file, DWORD wanted)
{
    const auto path = file.getFullPathName();
    const auto now = GetFileAttributesW (path.toWideCharPointer());
    return now != INVALID_FILE_ATTRIBUTES &&
           ((now & wanted) == wanted ||
            SetFileAttributesW (path.toWideCharPointer(), (now & settableAttributes) | wanted) != 0);
}

/** A file made new by the one call that opens it, written through its handle. */
class NewFile
{
public:
    // CREATE_NEW refuses a name that is taken, whatever is there, and with
    // FILE_FLAG_OPEN_REPARSE_POINT a link at the name is never followed to its target.
    explicit NewFile (const juce::File& file)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr))
    {
    }

    ~NewFile() { close(); }

    NewFile (const NewFile&) = delete;
    NewFile& operator= (const NewFile&) = delete;

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }

    bool write (const char* data, size_t size)
    {
        while (size > 0)
        {
            constexpr size_t largestWrite = 1 << 20;
            const auto chunk = static_cast<DWORD> (size < largestWrite ? size : largestWrite);
            DWORD written = 0;

            if (WriteFile (handle, data, chunk, &written, nullptr) == 0 || written == 0)
                return false;

            data += written;
            size -= written;
        }

        return true;
    }

    /** The size the file has on disk, -1 when it cannot be read. */
    juce::int64 size() const
    {
        LARGE_INTEGER length {};
        return GetFileSizeEx (handle, &length) != 0 ? static_cast<juce::int64> (length.QuadPart) : -1;
    }

    /** Gives the file the source's modification time; after the last write, which would set
        the time anew. Its attributes stay those of a new file: the source's read-only or
        system mark, say from a read-only medium, would make the copy one that no update
        replaces and no uninstall deletes. */
    bool takeAttributesOf (const juce::File& source)
    {
        WIN32_FILE_ATTRIBUTE_DATA from {};

        if (GetFileAttributesExW (source.getFullPathName().toWideCharPointer(), GetFileExInfoStandard, &from) == 0)
            return false;

        // Times and attributes left 0 stay as they are.
        FILE_BASIC_INFO info {};
        info.LastWriteTime.LowPart = from.ftLastWriteTime.dwLowDateTime;
        info.LastWriteTime.HighPart = static_cast<LONG> (from.ftLastWriteTime.dwHighDateTime);
        return SetFileInformationByHandle (handle, FileBasicInfo, &info, sizeof (info)) != 0;
    }

    bool close()
    {
        const auto closed = isOpen() && CloseHandle (handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle;
};

// Without MOVEFILE_REPLACE_EXISTING a name that is taken, by anything, is refused.
bool moveToFreeName (const juce::File& from, const juce::File& to)
{
    return MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(), 0)
           != 0;
}

bool replaceNow (const juce::File& target, const juce::File& replacement)
{
    return ReplaceFileW (target.getFullPathName().toWideCharPointer(),
                         replacement.getFullPathName().toWideCharPointer(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
           != 0;
}
} // namespace

bool markFolderIcon (const juce::File& folder, const juce::File& desktopIni)
{
    return addAttributes (folder, FILE_ATTRIBUTE_SYSTEM) &&
           addAttributes (desktopIni, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

juce::int64 modificationTime (const juce::File& file) { return file.getLastModificationTime().toMilliseconds(); }

bool setModificationTime (const juce::File& file, juce::int64 milliseconds)
{
    return file.setLastModificationTime (juce::Time (milliseconds));
}
} // namespace files

#else

bool isFileLocked (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);

    if (fd < 0)
        return true;

    ::close (fd);
    return false;
}

namespace files
{
namespace
{
/** A file made new by the one call that opens it, written through its descriptor. */
class NewFile
{
public:
    // O_EXCL refuses a name that is taken, whatever is there, a link included; O_NOFOLLOW
    // says the same of a link once more.
    explicit NewFile (const juce::File& file)
        : fd (::open (file.getFullPathName().toRawUTF8(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644))
    {
    }

    ~NewFile() { close(); }

    NewFile (const NewFile&) = delete;
    NewFile& operator= (const NewFile&) = delete;

    bool isOpen() const { return fd >= 0; }

    bool write (const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            data += written;
            size -= static_cast<size_t> (written);
        }

        return true;
    }

    /** The size the file has on disk, -1 when it cannot be read. */
    juce::int64 size() const
    {
        struct stat info {};
        return ::fstat (fd, &info) == 0 ? static_cast<juce::int64> (info.st_size) : -1;
    }

    /** A copy of a program must run as the program does. */
    bool takeAttributesOf (const juce::File& source)
    {
        struct stat own {};

        return ::access (source.getFullPathName().toRawUTF8(), X_OK) != 0 ||
               (::fstat (fd, &own) == 0 && ::fchmod (fd, own.st_mode | S_IXUSR | S_IXGRP | S_IXOTH) == 0);
    }

    bool close()
    {
        const auto closed = isOpen() && ::close (fd) == 0;
        fd = -1;
        return closed;
    }

private:
    int fd;
};

// A name that is taken, by anything, is refused: rename() alone would replace it.
bool moveToFreeName (const juce::File& from, const juce::File& to)
{
    return ::renameat2 (AT_FDCWD, from.getFullPathName().toRawUTF8(), AT_FDCWD,
                        to.getFullPathName().toRawUTF8(), RENAME_NOREPLACE)
           == 0;
}

bool replaceNow (const juce::File& target, const juce::File& replacement)
{
    return ::rename (replacement.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

bool markFolderIcon (const juce::File& folder, const juce::File& desktopIni)
{
    return folder.isDirectory() && desktopIni.existsAsFile();
}

// JUCE reads and writes whole seconds here; the installer's unchanged test needs
// milliseconds.
juce::int64 modificationTime (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;

    return static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

bool setModificationTime (const juce::File& file, juce::int64 milliseconds)
{
    const auto seconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    const struct timespec times[2] = { { 0, UTIME_OMIT },
                                       { static_cast<time_t> (seconds),
                                         static_cast<long> ((milliseconds - seconds * 1000) * 1000000) } };
    return ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0) == 0;
}
} // namespace files

#endif

namespace files
{
namespace
{
std::function<bool (const juce::File&)>& replaceFailureHook()
{
    static std::function<bool (const juce::File&)> hook;
    return hook;
}

// True when the whole stream, and no more than expected, reached the disk.
bool writeAll (juce::InputStream& in, NewFile& out, juce::int64 expectedSize)
{
    constexpr int bufferSize = 16384;
    std::vector<char> buffer (bufferSize);
    juce::int64 copied = 0;

    for (;;)
    {
        const auto read = in.read (buffer.data(), bufferSize);

        if (read <= 0)
            break;

        if (! out.write (buffer.data(), static_cast<size_t> (read)))
            return false;

        copied += read;
    }

    // A full disk shows as a short file, not always as an error, so the file's size decides.
    return copied == expectedSize && out.size() == expectedSize;
}

// With a source, the new file takes its attributes too, through the same handle: a name
// looked up once more could meanwhile be a link to another file.
bool writeNew (juce::InputStream& in, const juce::File& destination, juce::int64 expectedSize,
               const juce::File* attributesOf)
{
    beforeChange (destination);

    // Looking at the name first and opening it afterwards would leave a moment in which a link
    // or a file put there is opened and written through: the name is made new by the call
    // that opens it, or not at all.
    NewFile out (destination);

    if (! out.isOpen())
        return false;

    const auto written = writeAll (in, out, expectedSize) && (attributesOf == nullptr || out.takeAttributesOf (*attributesOf));

    if (out.close() && written)
        return true;

    // This call made the file, so what stands at its name is unfinished.
    destination.deleteFile();
    return false;
}
} // namespace

bool writeNewFile (juce::InputStream& in, const juce::File& destination, juce::int64 expectedSize)
{
    return writeNew (in, destination, expectedSize, nullptr);
}

// JUCE's copy counts the bytes handed to its buffer, not the bytes that reached the disk (a
// full disk would pass for a finished copy), and on Windows writes into whatever stands at
// the destination's name, through a link or a second name of another file.
bool copyFile (const juce::File& source, const juce::File& destination)
{
    juce::FileInputStream in (source);
    return in.openedOk() && writeNew (in, destination, in.getTotalLength(), &source);
}

bool replaceFile (const juce::File& target, const juce::File& replacement)
{
    return ! (replaceFailureHook() && replaceFailureHook() (target)) && replaceNow (target, replacement);
}

namespace
{
std::function<void (const juce::File&)>& changeHook()
{
    static std::function<void (const juce::File&)> hook;
    return hook;
}
} // namespace

void setBeforeChangeHook (std::function<void (const juce::File&)> hook) { changeHook() = std::move (hook); }

void setReplaceFailureHook (std::function<bool (const juce::File&)> fails)
{
    replaceFailureHook() = std::move (fails);
}

namespace
{
std::function<bool (const juce::File&)>& readFailureHook()
{
    static std::function<bool (const juce::File&)> hook;
    return hook;
}
} // namespace

void setReadFailureHook (std::function<bool (const juce::File&)> fails)
{
    readFailureHook() = std::move (fails);
}

std::optional<juce::MemoryBlock> readPlainFile (const juce::File& file, size_t maxBytes)
{
    if (readFailureHook() && readFailureHook() (file))
        return std::nullopt;

    return tsr::platform::readPlainFile (file, maxBytes);
}

void beforeChange (const juce::File& file)
{
    if (changeHook())
        changeHook() (file);
}

juce::File freeNameBeside (const juce::File& target, const juce::String& ending)
{
    // Past this many taken names the last one is given, and the write to it is refused.
    constexpr int names = 100;
    auto name = target.getSiblingFile (target.getFileName() + ending);

    for (int number = 2; number <= names && (name.exists() || name.isSymbolicLink()); ++number)
        name = target.getSiblingFile (target.getFileName() + "." + juce::String (number) + ending);

    return name;
}

juce::File temporaryBeside (const juce::File& target) { return freeNameBeside (target, ".ovrix-new"); }

namespace
{
// The finished file goes to a name of its own, which no later write takes as scratch: moved
// there, or copied while another program holds it; where neither can be, it stays where it
// is, which no later write takes either.
juce::File keepAside (const juce::File& target, const juce::File& temporary)
{
    const auto kept = freeNameBeside (target, ".ovrix-kept");

    if (moveToFreeName (temporary, kept))
        return kept;

    if (copyFile (temporary, kept))
    {
        temporary.deleteFile();
        return kept;
    }

    return temporary.existsAsFile() ? temporary : juce::File();
}
} // namespace

Placement putInPlace (const juce::File& target, const juce::File& temporary)
{
    if (! target.exists())
    {
        const auto moved = temporary.moveFileTo (target);
        temporary.deleteFile();
        return { moved ? Placed::newFile : Placed::oldFile, {} };
    }

    // A folder at the name is no file to replace, and stays.
    if (! target.existsAsFile())
    {
        temporary.deleteFile();
        return { Placed::oldFile, {} };
    }

    if (replaceFile (target, temporary))
    {
        temporary.deleteFile();
        return { Placed::newFile, {} };
    }

    if (target.existsAsFile())
    {
        temporary.deleteFile();
        return { Placed::oldFile, {} };
    }

    // A failed Windows replace may have taken the target away before it could move the
    // finished file in (ERROR_UNABLE_TO_MOVE_REPLACEMENT, or _2 with the target under another
    // name), as it does while another program reads the finished file without sharing its
    // deletion. The empty name then takes the finished file, moved or, while it is held,
    // copied; only a file at the name lets the temporary one go.
    if (temporary.moveFileTo (target) || copyFile (temporary, target))
    {
        temporary.deleteFile();
        return { Placed::newFile, {} };
    }

    return { Placed::setAside, keepAside (target, temporary) };
}

juce::String setAsideWords (const Placement& placement)
{
    const auto gone = juce::String ("the file that was there is gone, and the new one ");

    if (! placement.kept.existsAsFile())
        return gone + "could not be kept";

    return gone + "is kept as " + placement.kept.getFullPathName();
}

// A copy that failed deleted what it made; a name it could not make holds no file of this run's.
Placement copyOver (const juce::File& source, const juce::File& destination)
{
    const auto temporary = temporaryBeside (destination);

    if (! copyFile (source, temporary))
        return { Placed::oldFile, {} };

    return putInPlace (destination, temporary);
}
} // namespace files

} // namespace ovrix::setup
