#pragma once

#include "setup/Engine.h"
#include "setup/system/FileCalls.h"
#include "support/TempFolder.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovrix::setup::test
{

/** One file of a test payload. */
struct Entry
{
    juce::String name;
    juce::String content;
};

/** The time every entry of a test payload carries (an even second: ZIP keeps two). */
juce::Time payloadTime();

/** A ZIP archive made by JUCE's own ZIP writer, entries in the given order. */
juce::MemoryBlock buildZip (const std::vector<Entry>& entries, juce::Time time = payloadTime());

/** A small payload laid out like the shipped one: bundle, program, licence, two licence
    texts and the manual. */
std::vector<Entry> shippedEntries();

/** The number of file entries of shippedEntries() that the given options take. */
int shippedFileCount (bool standalone);

/** The operations that act on the files an earlier install.xml lists. */
enum class Maintenance
{
    repair,
    uninstall,
    move,
};

inline constexpr std::array<std::pair<Maintenance, const char*>, 3> maintenanceOperations {{
    { Maintenance::repair, "repair" }, { Maintenance::uninstall, "uninstall" }, { Maintenance::move, "move" } }};

/** Runs one of them on the state: a repair with the default options, an uninstall without the
    user data, or a move to the given options. */
juce::String runMaintenance (Engine& engine, Maintenance operation, const InstallState& state,
                             const InstallOptions& movedTo);

/** Every progress call of one operation, in order. */
struct ProgressRecorder
{
    struct Call
    {
        float fraction;
        juce::String status;
    };

    std::vector<Call> calls;

    ProgressCallback callback()
    {
        return [this] (float fraction, const juce::String& status) { calls.push_back ({ fraction, status }); };
    }
};

using tsr::test::treeOf;

/** A test root in a fresh temporary folder, with an engine in test mode on a payload of the
    test's choosing and a small stand-in for the setup program outside the root.

        temp/
          root/                 the engine's test root
          source/ovrix Tessara Setup.exe
          outside.txt           must survive everything

    Under Windows the test keys of the registry are shared by every test process: the fixture
    holds a lock across processes for its life and starts and ends with the keys removed. */
class SetupRoot
{
public:
    explicit SetupRoot (const std::vector<Entry>& entries = shippedEntries());
    ~SetupRoot();

    Engine& engine() { return *setupEngine; }
    void usePayload (const std::vector<Entry>& entries);
    void usePayloadBytes (juce::MemoryBlock bytes);

    juce::File root() const { return temp.file ("root"); }
    juce::File outside() const { return temp.file ("outside.txt"); }
    juce::File setupProgram() const { return temp.file ("source/ovrix Tessara Setup.exe"); }
    juce::File tempFolder() const { return temp.folder(); }

    juce::File app (const juce::String& relative) const;
    juce::File vst3 (const juce::String& relative) const;

    /** Installs with the default options, failing the test on an error. */
    InstallState installDefault();

    /** Every file below the temporary folder, relative paths, sorted. */
    juce::StringArray allFiles() const;

    /** Files below the temporary folder outside the test root and the setup stand-in. */
    juce::StringArray filesOutsideRoot() const;

private:
    std::unique_ptr<juce::InterProcessLock> registryLock;
    tsr::test::TempFolder temp;
    std::unique_ptr<Engine> setupEngine;
};

/** Runs a copy of a program (Linux: /bin/sleep; Windows: a small sleeper of the build) from
    the given path until the object goes away. */
class RunningCopy
{
public:
    explicit RunningCopy (const juce::File& path);
    ~RunningCopy();
    bool isRunning() const;

private:
    juce::File file;
    juce::ChildProcess process;
};

/** Sets one of the installer's test seams for the object's life, and clears it afterwards. */
template <typename Result, void (*set) (std::function<Result (const juce::File&)>)>
struct ScopedSeam
{
    explicit ScopedSeam (std::function<Result (const juce::File&)> hook) { set (std::move (hook)); }
    ~ScopedSeam() { set ({}); }

    ScopedSeam (const ScopedSeam&) = delete;
    ScopedSeam& operator= (const ScopedSeam&) = delete;
};

/** Runs the hook right before each write or delete of the installer (files::beforeChange)
    until the object goes away: the moment a user who may write to those folders would swap
    one for a link. */
using BeforeChangeHook = ScopedSeam<void, files::setBeforeChangeHook>;

/** Makes the installer's reads of the files the function picks fail (files::readPlainFile), as
    a denied read or an I/O error would, until the object goes away: the tests may run as
    root, whom no permission keeps from reading. */
using ReadFailure = ScopedSeam<bool, files::setReadFailureHook>;

/** Makes the installer's replaces of the targets the function returns true for fail
    (files::putInPlace), after the function left the files as the failed replace would,
    until the object goes away. */
using ReplaceFailure = ScopedSeam<bool, files::setReplaceFailureHook>;

/** What a user who may write to a folder could put at the name of a file the installer is
    about to make there, after it looked and before it writes: something that carries the
    write into another file, one the user may not change, or a file of the user's own that
    the installer would take for its own. */
enum class TakenName
{
    link,       // a link to the other file
    file,       // a file of its own, with the other file's content
    secondName, // the other file itself under a second name (a hard link)
};

inline constexpr std::array<std::pair<TakenName, const char*>, 3> takenNames {{
    { TakenName::link, "a link to another file" },
    { TakenName::file, "an existing file" },
    { TakenName::secondName, "a second name of another file" } }};

/** The scratch name of a target's first write, at which nothing stood before it: the name its
    new content is written under. */
inline juce::File scratchOf (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + ".ovrix-new");
}

/** Puts it at the name, pointing at, being or copying the other file; true when made. Wine
    makes no symbolic link: its CreateSymbolicLinkW reports success and makes nothing, and a
    link made by Linux is no link to wine, which follows it even to delete it. */
bool takeName (TakenName how, const juce::File& name, const juce::File& other);

/** Holds a file open for reading until the object goes away, as a virus scanner or an indexer
    does. On Windows it shares reading and writing but not deletion, so the file can still be
    read but neither deleted nor renamed meanwhile; elsewhere an open file stops nothing. */
class HeldForReading
{
public:
    explicit HeldForReading (const juce::File& file);
    ~HeldForReading();

    HeldForReading (const HeldForReading&) = delete;
    HeldForReading& operator= (const HeldForReading&) = delete;

    bool isHeld() const;

private:
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    std::unique_ptr<juce::FileInputStream> stream;
#endif
};

/** Makes an existing file, or a folder (made when missing), unchangeable for this process
    until the object goes away: immutable (chattr +i) for the administrator, who may write
    anywhere else; a read-only mode otherwise, which guards a folder but not a file's name. */
class UnwritablePath
{
public:
    explicit UnwritablePath (const juce::File& path);
    ~UnwritablePath();
    bool isUnwritable() const;

private:
    juce::File path;
    bool immutable = false;
};

/** Makes every copy of the file fail until the object goes away. On Windows the file is
    held open with no sharing, so it cannot be read. Elsewhere the administrator can read
    any file, so this process may write no file longer than `writeLimit` bytes instead: the
    file must be longer than that, and nothing else written meanwhile may be. */
class FailingCopies
{
public:
    static constexpr int writeLimit = 1024;

    explicit FailingCopies (const juce::File& source);
    ~FailingCopies();
    bool isActive() const { return active; }

private:
    bool active = false;
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    juce::uint64 savedLimit = 0;
#endif
};

/** Sets (or, with nullptr, removes) environment variables until the object goes away. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (std::initializer_list<std::pair<const char*, const char*>> changes);
    ~ScopedEnvironment();

private:
    std::vector<std::pair<juce::String, std::optional<juce::String>>> saved;
};

#if JUCE_WINDOWS
/** Reads the real registry with the Windows calls, not through the installer's layer. */
juce::String windowsRegString (const juce::String& keyPath, const juce::String& name);
std::optional<juce::uint32> windowsRegDword (const juce::String& keyPath, const juce::String& name);
bool windowsRegKeyExists (const juce::String& keyPath);
#endif

/** A registry value as the platform keeps it: on Windows read with the Windows calls. */
juce::String registryString (Engine& engine, const juce::String& keyPath, const juce::String& name);
std::optional<juce::uint32> registryDword (Engine& engine, const juce::String& keyPath, const juce::String& name);
bool registryKeyExists (Engine& engine, const juce::String& keyPath);

/** Moves a folder away and puts a link to the target folder at its path, past the
    installer's hold on it, as a user who may write to the folder can: Windows refuses to
    rename a folder held open, but lets it be emptied and made a mount point in place, which
    leads on as this link does. Under wine the rename and the link are made on the Linux side,
    which wine's sharing checks do not see (wine makes no mount point); elsewhere a folder
    held open stops no rename. True when both were made. */
bool replaceFolderWithLink (const juce::File& folder, const juce::File& movedTo, const juce::File& target);

/** Puts links to folders where a user who may write beside them would, and shows them to the
    installer as Windows shows a junction, for the object's life. Wine makes no junction (it
    refuses FSCTL_SET_REPARSE_POINT) and, asked to open a Unix link as itself, opens what it
    points at: there the link is a Unix link, made by ln, which leads on as a junction does,
    and the installer's seam (files::setReparsePointHook) tells it that the folder it opened
    there is a reparse point. Elsewhere the link is a symbolic link. */
class FolderLinks
{
public:
    FolderLinks();
    ~FolderLinks();

    FolderLinks (const FolderLinks&) = delete;
    FolderLinks& operator= (const FolderLinks&) = delete;

    /** Puts a link to the target folder at the path, where nothing is; true when made. */
    bool make (const juce::File& target, const juce::File& link);

    /** Shows the installer a reparse point at the path from now on, with no link put there
        (Windows: a folder held open cannot be swapped for one). */
    void show (const juce::File& path);

private:
    juce::Array<juce::File> shown;
};

} // namespace ovrix::setup::test
