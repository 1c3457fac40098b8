#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How the installer reaches what lies inside a folder a user may write to: through the folder
// it holds open, never by the folder's path once it holds it.
//
// The installer runs with administrator rights. Holding a folder open keeps it from being
// renamed or deleted, but on Windows not from being emptied and turned into a mount point in
// place (that takes write-attributes access alone, which plays no part in sharing). A path
// looked up anew after the folder was held may then lead into any folder the user names. An
// entry made, opened, renamed or deleted relative to the held folder stays in that very folder,
// whatever its path names meanwhile.
// - Windows: NtCreateFile with the held folder as the root of the name and FILE_OPEN_REPARSE_
//   POINT opens or makes the entry itself, never through a link; a delete is a disposition and
//   a rename a FileRenameInformation set on a handle opened that way, the latter with the folder
//   as the root of the new name.
// - Elsewhere: openat, mkdirat, unlinkat and renameat relative to the folder's descriptor, with
//   O_NOFOLLOW; a link at a name is unlinked as itself.

namespace ovrix::setup
{

/** Which file an open handle names: equal for two handles on the same file, whatever names
    they were opened by. */
struct FileIdentity
{
    juce::uint64 volume = 0, index = 0;

    bool operator== (const FileIdentity& other) const
    {
        return volume == other.volume && index == other.index;
    }
    bool operator!= (const FileIdentity& other) const { return !(*this == other); }
};

/** A plain file opened as itself inside a held folder, read or written through its handle. */
class OpenFile
{
public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile (OpenFile&& other) noexcept;
    OpenFile& operator= (OpenFile&& other) noexcept;

    bool isOpen() const;

    /** True when every byte was written. */
    bool write (const void* data, size_t size);

    /** The bytes read into the buffer, 0 at the end, -1 on an error. */
    int read (void* buffer, int size);

    /** The size the file has on disk, -1 when it cannot be read. */
    juce::int64 size() const;

    std::optional<FileIdentity> identity() const;

    /** Gives this file what an installed copy of the source needs (Windows: its modification
        time; elsewhere a program's execute permission), no read-only, system, temporary or
        offline mark, which would keep a later update from replacing the copy and the uninstall
        from deleting it. After the last write, which would set the time anew. */
    bool takeAttributesOf (const OpenFile& source);

    /** Sets the last-modification time to the millisecond. */
    bool setModificationTime (juce::int64 milliseconds);

    /** Opens a file by its path for reading, through whatever the path names: for a file that
        lies in no folder a user may write to. */
    static OpenFile openForReading (const juce::File& file);

    bool close();

private:
#if JUCE_WINDOWS
    explicit OpenFile (void* h) : handle (h) {}
    void* handle = reinterpret_cast<void*> (static_cast<intptr_t> (-1));
#else
    explicit OpenFile (int f) : fd (f) {}
    int fd = -1;
#endif
    friend class HeldFolder;
};

/** A folder held open, and what lies inside it, reached by names relative to it. A name is one
    entry of the folder: a name with a separator, "." or ".." is refused. */
class HeldFolder
{
public:
    /** What stands at a name, taken as itself. */
    enum class Kind
    {
        none,   // nothing
        file,   // a plain file
        folder, // a real folder
        link,   // a link (a reparse point on Windows), whatever it points at
        other,  // anything else, or what could not be looked at
    };

    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder (HeldFolder&& other) noexcept;
    HeldFolder& operator= (HeldFolder&& other) noexcept;

    /** Holds the folder at the path: as itself when `asItself` (a link is refused), through a
        link otherwise. Windows: without delete sharing, so no one may rename or delete it
        while it is held. */
    static HeldFolder open (const juce::File& folder, bool asItself);

    /** Holds a folder inside this one, as itself: a link or anything else is refused. */
    HeldFolder openFolder (const juce::String& name) const;

    /** Holds a folder inside this one, made by the call that opens it when the name is free:
        a link or anything else at the name is refused, and nothing is made through it. */
    HeldFolder makeFolder (const juce::String& name) const;

    bool isHeld() const;

    /** Which folder is held. */
    std::optional<FileIdentity> identity() const;

    /** The path the folder was held by: for messages and the tests' seams, never to reach it. */
    const juce::File& path() const { return folderPath; }
    juce::File child (const juce::String& name) const { return folderPath.getChildFile (name); }

    /** The names in the folder, read through its handle. */
    juce::StringArray names() const;

    Kind kindOf (const juce::String& name) const;

    /** Makes a new file at the name, for writing, by the call that opens it: a name that is
        taken, by a file or by a link, is refused and left as it is. */
    OpenFile createFile (const juce::String& name) const;

    /** Opens the plain file at the name for reading, as itself: a link or a folder is
        refused. With `attributesToo`, its attributes and times may be set through it too. */
    OpenFile openFile (const juce::String& name, bool attributesToo = false) const;

    /** Removes what stands at the name as itself: a file, a link (never what it points at) or
        an empty folder; with `only`, only that very file. True when nothing stood there, or the
        entry went. */
    bool remove (const juce::String& name, const std::optional<FileIdentity>& only = std::nullopt) const;

    /** Gives the entry at `from` the name `to` in this folder, in place of what stands there
        when `replace`, or only while the name is free; with `only`, only when `from` names that
        very file. */
    bool rename (const juce::String& from, const juce::String& to, bool replace,
                 const std::optional<FileIdentity>& only = std::nullopt) const;

    /** Gives the entry at the name, as itself, the system attribute, and the hidden one too
        when `hiddenToo`, its other attributes kept (Windows). Elsewhere entries carry no such
        marks: nothing changes, and the answer says whether a file or a folder is there. */
    bool markSystem (const juce::String& name, bool hiddenToo) const;

private:
    juce::File folderPath;
#if JUCE_WINDOWS
    HeldFolder (void* h, const juce::File& p) : folderPath (p), handle (h) {}
    void* handle = reinterpret_cast<void*> (static_cast<intptr_t> (-1));
#else
    HeldFolder (int f, const juce::File& p) : folderPath (p), fd (f) {}
    int fd = -1;
#endif
};

} // namespace ovrix::setup
