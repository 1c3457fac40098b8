#include "FileCalls.h"

#include "platform/PlainFiles.h"

#include <vector>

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
bool writeAll (juce::InputStream& in, OpenFile& out, juce::int64 expectedSize)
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

/** A file opened as itself, read as a stream from its start. */
class OpenFileStream final : public juce::InputStream
{
public:
    explicit OpenFileStream (OpenFile& f) : file (f), length (f.size()) {}

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return failed || position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }

    int read (void* destination, int maxBytes) override
    {
        const auto got = failed ? -1 : file.read (destination, maxBytes);
        failed = got < 0;
        position += juce::jmax (0, got);
        return got;
    }

private:
    OpenFile& file;
    juce::int64 length;
    juce::int64 position = 0;
    bool failed = false;
};

// With a source, the new file takes its attributes too, through the same handle: a name
// looked up once more could meanwhile be a link to another file.
std::optional<WrittenFile> writeNew (juce::InputStream& in, const HeldFolder& folder,
                                     const juce::String& name, juce::int64 expectedSize,
                                     const OpenFile* attributesOf)
{
    beforeChange (folder.child (name));

    // Looking at the name first and opening it afterwards would leave a moment in which a link
    // or a file put there is opened and written through: the name is made new by the call
    // that opens it, or not at all.
    auto out = folder.createFile (name);

    if (! out.isOpen())
        return std::nullopt;

    const auto identity = out.identity();
    const auto written = writeAll (in, out, expectedSize) && (attributesOf == nullptr || out.takeAttributesOf (*attributesOf));

    if (out.close() && written && identity.has_value())
        return WrittenFile{name, *identity};

    // This call made the file, so what stands at its name is unfinished; only that file goes.
    if (identity.has_value())
        folder.remove (name, identity);

    return std::nullopt;
}

// Files this run wrote under a scratch name and could not delete yet: another program held
// them open.
struct LeftBehind
{
    juce::File folder;
    WrittenFile file;
};

std::vector<LeftBehind>& leftBehind()
{
    static std::vector<LeftBehind> files;
    return files;
}

// The scratch file goes; while another program holds it, it is noted and tried again later.
void removeScratch (const HeldFolder& folder, const WrittenFile& temporary)
{
    if (!folder.remove (temporary.name, temporary.identity))
        leftBehind().push_back ({folder.path(), temporary});
}

bool replaceFile (const HeldFolder& folder, const juce::String& target, const WrittenFile& replacement)
{
    return !(replaceFailureHook() && replaceFailureHook() (folder.child (target))) &&
           folder.rename (replacement.name, target, true, replacement.identity);
}

// The file this run wrote, opened as itself at its scratch name; closed when another file
// stands there now.
OpenFile openWritten (const HeldFolder& folder, const WrittenFile& temporary)
{
    auto file = folder.openFile (temporary.name);
    return file.isOpen() && file.identity() == temporary.identity ? std::move (file) : OpenFile();
}

// The finished file copied to the name through a handle opened on that very file: a link put
// at its scratch name meanwhile is refused, and another file there is not the one written.
bool copyWritten (const HeldFolder& folder, const WrittenFile& temporary, const juce::String& target)
{
    auto source = openWritten (folder, temporary);

    if (!source.isOpen())
        return false;

    OpenFileStream in (source);
    return writeNew (in, folder, target, in.getTotalLength(), &source).has_value();
}

// The folder holding a path's file, held as the path names it.
HeldFolder folderOf (const juce::File& file)
{
    return HeldFolder::open (file.getParentDirectory(), false);
}
} // namespace

std::optional<WrittenFile> writeNewFile (juce::InputStream& in, const HeldFolder& folder,
                                         const juce::String& name, juce::int64 expectedSize)
{
    return writeNew (in, folder, name, expectedSize, nullptr);
}

bool writeNewFile (juce::InputStream& in, const juce::File& destination, juce::int64 expectedSize)
{
    return writeNewFile (in, folderOf (destination), destination.getFileName(), expectedSize).has_value();
}

// JUCE's copy counts the bytes handed to its buffer, not the bytes that reached the disk (a
// full disk would pass for a finished copy), and on Windows writes into whatever stands at
// the destination's name, through a link or a second name of another file.
std::optional<WrittenFile> copyFile (OpenFile& source, const HeldFolder& folder, const juce::String& name)
{
    if (!source.isOpen())
        return std::nullopt;

    OpenFileStream in (source);
    return writeNew (in, folder, name, in.getTotalLength(), &source);
}

bool copyFile (const juce::File& source, const juce::File& destination)
{
    auto in = OpenFile::openForReading (source);
    return copyFile (in, folderOf (destination), destination.getFileName()).has_value();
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

std::optional<juce::MemoryBlock> readPlainFile (const HeldFolder& folder, const juce::String& name,
                                                size_t maxBytes)
{
    if (readFailureHook() && readFailureHook() (folder.child (name)))
        return std::nullopt;

    auto file = folder.openFile (name);
    const auto size = file.isOpen() ? file.size() : -1;

    if (size < 0 || static_cast<juce::uint64> (size) > maxBytes)
        return std::nullopt;

    juce::MemoryBlock bytes (static_cast<size_t> (size));
    size_t got = 0;

    while (got < bytes.getSize())
    {
        const auto chunk = static_cast<int> (juce::jmin<size_t> (bytes.getSize() - got, 1 << 20));
        const auto read = file.read (static_cast<char*> (bytes.getData()) + got, chunk);

        if (read <= 0)
            return std::nullopt;

        got += static_cast<size_t> (read);
    }

    // A file that grew meanwhile is no longer the file that was measured.
    char more = 0;
    return file.read (&more, 1) == 0 ? std::optional<juce::MemoryBlock> (std::move (bytes)) : std::nullopt;
}

void beforeChange (const juce::File& file)
{
    if (changeHook())
        changeHook() (file);
}

namespace
{
// Past this many taken names the last one is given, and the write to it is refused.
constexpr int numberedNames = 100;

juce::String numberedName (const juce::String& name, int number, const juce::String& ending)
{
    return number < 2 ? name + ending : name + "." + juce::String (number) + ending;
}

juce::String firstFreeName (const juce::String& name, const juce::String& ending,
                            const std::function<bool (const juce::String&)>& taken)
{
    auto candidate = numberedName (name, 1, ending);

    for (int number = 2; number <= numberedNames && taken (candidate); ++number)
        candidate = numberedName (name, number, ending);

    return candidate;
}

constexpr const char* scratchEnding = ".ovrix-new";
constexpr const char* keptEnding = ".ovrix-kept";

// One of the names temporaryIn gives the file's scratch files, and no other.
bool isScratchNameOf (const juce::String& entry, const juce::String& name)
{
    const juce::String ending (scratchEnding);

    if (!entry.startsWith (name) || !entry.endsWith (ending) ||
        entry.length() < name.length() + ending.length())
        return false;

    if (entry.length() == name.length() + ending.length())
        return true;

    const auto number = entry.substring (name.length() + 1, entry.length() - ending.length());
    return number.containsOnly ("0123456789") && number.getIntValue() <= numberedNames &&
           numberedName (name, number.getIntValue(), ending) == entry;
}

// The finished file goes to a name of its own, which no later write takes as scratch: renamed
// there while the name is free, or copied there from the very file written while another
// program holds it; where neither can be, it stays at its scratch name.
juce::File keepAside (const HeldFolder& folder, const juce::String& target, const WrittenFile& temporary)
{
    const auto kept = freeNameIn (folder, target, keptEnding);

    if (folder.rename (temporary.name, kept, false, temporary.identity))
        return folder.child (kept);

    if (copyWritten (folder, temporary, kept))
    {
        removeScratch (folder, temporary);
        return folder.child (kept);
    }

    return openWritten (folder, temporary).isOpen() ? folder.child (temporary.name) : juce::File();
}
} // namespace

juce::String freeNameIn (const HeldFolder& folder, const juce::String& name, const juce::String& ending)
{
    return firstFreeName (name, ending,
                          [&folder] (const juce::String& candidate)
                          { return folder.kindOf (candidate) != HeldFolder::Kind::none; });
}

juce::String temporaryIn (const HeldFolder& folder, const juce::String& name)
{
    return freeNameIn (folder, name, scratchEnding);
}

void removeLeftOverScratch (const HeldFolder& folder, const juce::String& name)
{
    for (const auto& entry : folder.names())
    {
        if (!isScratchNameOf (entry, name))
            continue;

        // Only a plain file goes, as the very file looked at.
        auto file = folder.openFile (entry);
        const auto identity = file.isOpen() ? file.identity() : std::nullopt;
        file.close();

        if (identity.has_value())
            folder.remove (entry, identity);
    }
}

Placement putInPlace (const HeldFolder& folder, const juce::String& target, const WrittenFile& temporary)
{
    const auto kind = folder.kindOf (target);

    // A name still free takes the finished file; one taken meanwhile stays as it is.
    if (kind == HeldFolder::Kind::none)
    {
        const auto moved = folder.rename (temporary.name, target, false, temporary.identity);

        if (!moved)
            removeScratch (folder, temporary);

        return {moved ? Placed::newFile : Placed::oldFile, {}};
    }

    // A folder or a link at the name is no file to replace, and stays.
    if (kind != HeldFolder::Kind::file)
    {
        removeScratch (folder, temporary);
        return {Placed::oldFile, {}};
    }

    if (replaceFile (folder, target, temporary))
        return {Placed::newFile, {}};

    if (folder.kindOf (target) == HeldFolder::Kind::file)
    {
        removeScratch (folder, temporary);
        return {Placed::oldFile, {}};
    }

    // A replace that failed may have taken the target away before it could move the finished
    // file in (on Windows ERROR_UNABLE_TO_MOVE_REPLACEMENT, or _2 with the target under
    // another name), as happens while another program reads the finished file without sharing
    // its deletion. The empty name then takes the finished file, moved or, while it is held,
    // copied from the very file written; only a file at the name lets the scratch file go.
    if (folder.rename (temporary.name, target, false, temporary.identity) ||
        copyWritten (folder, temporary, target))
    {
        removeScratch (folder, temporary);
        return {Placed::newFile, {}};
    }

    return {Placed::setAside, keepAside (folder, target, temporary)};
}

bool setModificationTime (const HeldFolder& folder, const juce::String& name, juce::int64 milliseconds)
{
    auto file = folder.openFile (name, true);
    return file.isOpen() && file.setModificationTime (milliseconds);
}

bool markFolderIcon (const HeldFolder& parent, const juce::String& folder, const juce::String& desktopIni)
{
    const auto inside = parent.openFolder (folder);
    return inside.isHeld() && inside.kindOf (desktopIni) == HeldFolder::Kind::file &&
           parent.markSystem (folder, false) && inside.markSystem (desktopIni, true);
}

void removeLeftBehind()
{
    auto& files = leftBehind();

    for (auto it = files.begin(); it != files.end();)
    {
        // Only the file this run wrote goes, wherever the folder's path leads now.
        const auto folder = HeldFolder::open (it->folder, false);
        beforeChange (folder.child (it->file.name));
        it = folder.remove (it->file.name, it->file.identity) ? files.erase (it) : std::next (it);
    }
}

juce::String setAsideWords (const Placement& placement)
{
    const auto gone = juce::String ("the file that was there is gone, and the new one ");

    if (!placement.kept.existsAsFile())
        return gone + "could not be kept";

    return gone + "is kept as " + placement.kept.getFullPathName();
}

// A copy that failed deleted what it made; a name it could not make holds no file of this run's.
Placement copyOver (OpenFile& source, const HeldFolder& folder, const juce::String& name)
{
    const auto written = copyFile (source, folder, temporaryIn (folder, name));
    return written.has_value() ? putInPlace (folder, name, *written) : Placement{Placed::oldFile, {}};
}

Placement copyOver (const juce::File& source, const juce::File& destination)
{
    auto in = OpenFile::openForReading (source);
    return copyOver (in, folderOf (destination), destination.getFileName());
}
} // namespace files

} // namespace ovrix::setup
