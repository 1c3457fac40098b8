#include "FileCalls.h"

#include "platform/PlainFiles.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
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
// Adds attributes to those a file or folder has; true when it has them all afterwards.
bool addAttributes (const juce::File& file, DWORD wanted)
{
    // SetFileAttributesW takes only these; it would refuse the others a file may have.
    constexpr DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                               FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const auto path = file.getFullPathName();
    const auto now = GetFileAttributesW (path.toWideCharPointer());
    return now != INVALID_FILE_ATTRIBUTES &&
           ((now & wanted) == wanted ||
            SetFileAttributesW (path.toWideCharPointer(), (now & settable) | wanted) != 0);
}
} // namespace

bool replaceFile (const juce::File& target, const juce::File& replacement)
{
    return ReplaceFileW (target.getFullPathName().toWideCharPointer(),
                         replacement.getFullPathName().toWideCharPointer(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)
           != 0;
}

bool markFolderIcon (const juce::File& folder, const juce::File& desktopIni)
{
    return addAttributes (folder, FILE_ATTRIBUTE_SYSTEM) &&
           addAttributes (desktopIni, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool copyFile (const juce::File& source, const juce::File& destination)
{
    return CopyFileW (source.getFullPathName().toWideCharPointer(),
                      destination.getFullPathName().toWideCharPointer(), FALSE)
           != 0;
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
bool replaceFile (const juce::File& target, const juce::File& replacement)
{
    return ::rename (replacement.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool markFolderIcon (const juce::File& folder, const juce::File& desktopIni)
{
    return folder.isDirectory() && desktopIni.existsAsFile();
}

// JUCE's copy here counts the bytes handed to its buffer, not the bytes that reached the
// disk: a full disk would pass for a finished copy.
bool copyFile (const juce::File& source, const juce::File& destination)
{
    juce::FileInputStream in (source);

    if (! in.openedOk() || ! writeNewFile (in, destination, in.getTotalLength()))
        return false;

    // A copy of a program must run as the program does.
    return ! (::access (source.getFullPathName().toRawUTF8(), X_OK) == 0) || destination.setExecutePermission (true);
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
bool writeNewFile (juce::InputStream& in, const juce::File& destination, juce::int64 expectedSize)
{
    constexpr int bufferSize = 16384;

    if (destination.exists())
        return false;

    beforeChange (destination);
    juce::int64 copied = -1;
    auto wasOk = false;

    {
        juce::FileOutputStream out (destination, bufferSize);

        if (! out.openedOk())
            return false;

        copied = out.writeFromInputStream (in, -1);
        out.flush();
        wasOk = out.getStatus().wasOk();
    }

    // The stream reports a short write at flush time as success, so the file's size decides.
    return wasOk && copied == expectedSize && destination.getSize() == expectedSize;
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

juce::File temporaryBeside (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + ".ovrix-new");
}

bool putInPlace (const juce::File& target, const juce::File& temporary)
{
    const auto placed = target.exists() ? replaceFile (target, temporary) : temporary.moveFileTo (target);
    temporary.deleteFile();
    return placed;
}

bool copyOver (const juce::File& source, const juce::File& destination)
{
    const auto temporary = temporaryBeside (destination);
    temporary.deleteFile();

    if (! copyFile (source, temporary))
    {
        temporary.deleteFile();
        return false;
    }

    return putInPlace (destination, temporary);
}
} // namespace files

} // namespace ovrix::setup
