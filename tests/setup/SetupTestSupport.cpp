/*
 * Builds the surroundings the setup tests run in: a temporary tree with an Engine fed from a ZIP
 * made in memory, and helpers that bring files, links, environment variables and the registry into
 * awkward states. Most states belong to an object that sets them up in its constructor and takes
 * them back in its destructor, so such an object must live as long as the test needs the state and
 * end before the tree is deleted. The Windows branches also serve runs under Wine, where
 * runAndWait starts Linux tools on paths translated by unixPathOf.
 */
#include "SetupTestSupport.h"

#include "setup/system/FileCalls.h"
#include "setup/system/ReparsePoints.h"

#include <gtest/gtest.h>

#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <csignal>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ovrix::setup::test
{
namespace
{
// Polls every 20 ms and gives up silently at the timeout, so callers must check the outcome
// themselves.
void waitUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);
}

#if JUCE_WINDOWS
// Wine runs Linux programs too; they need the Linux path of a file.
juce::String unixPathOf (const juce::File& file)
{
    using Convert = char* (CDECL*) (LPCWSTR);
    // Looked up at run time because only Wine's kernel32 exports it. On real Windows the result is
    // null and the returned path empty, which runAndWait refuses for its own files.
    const auto convert = reinterpret_cast<Convert> (
        reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"kernel32.dll"), "wine_get_unix_file_name")));

    if (convert == nullptr)
        return {};

    auto* path = convert (file.getFullPathName().toWideCharPointer());

    if (path == nullptr)
        return {};

    juce::String result (path);
    // Wine allocates the path on the process heap and leaves freeing it to the caller; result
    // already holds a copy.
    HeapFree (GetProcessHeap(), 0, path);
    return result;
}

// A registry path in the two parts the Windows calls take. The root is a predefined handle, so
// nobody closes it.
struct KeyAddress
{
    HKEY root = nullptr;
    juce::String subKey;
};

// Splits at the first backslash: "HKEY_CURRENT_USER\Software\ovrix\" gives that root and
// "Software\ovrix".
KeyAddress splitKey (const juce::String& keyPath)
{
    const auto rootName = keyPath.upToFirstOccurrenceOf ("\\", false, false);
    auto subKey = keyPath.fromFirstOccurrenceOf ("\\", false, false);

    while (subKey.endsWithChar ('\\'))
        subKey = subKey.dropLastCharacters (1);

    if (rootName == "HKEY_CURRENT_USER")
        return { HKEY_CURRENT_USER, subKey };

    if (rootName == "HKEY_LOCAL_MACHINE")
        return { HKEY_LOCAL_MACHINE, subKey };

    // An unknown root name leaves a null root, so the registry call that follows fails and the
    // value or key reads as missing.
    return {};
}
#endif

// Keeps an unset variable (nullopt) apart from an empty one, so that ScopedEnvironment can restore
// either.
std::optional<juce::String> readVariable (const juce::String& name)
{
#if JUCE_WINDOWS
    // Windows limits a variable to 32767 characters, so this holds the longest one and its
    // terminator.
    WCHAR buffer[32768];
    const auto length = GetEnvironmentVariableW (name.toWideCharPointer(), buffer, 32768);
    return length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND ? std::optional<juce::String> (juce::String (buffer, length))
                                                                   : std::nullopt;
#else
    const auto* value = getenv (name.toRawUTF8());
    return value != nullptr ? std::optional<juce::String> (juce::String (value)) : std::nullopt;
#endif
}

// No value removes the variable; an empty string is still a value.
void writeVariable (const juce::String& name, const std::optional<juce::String>& value)
{
#if JUCE_WINDOWS
    SetEnvironmentVariableW (name.toWideCharPointer(), value ? value->toWideCharPointer() : nullptr);
#else
    if (value)
        setenv (name.toRawUTF8(), value->toRawUTF8(), 1);
    else
        unsetenv (name.toRawUTF8());
#endif
}

#if JUCE_WINDOWS
// A word for the POSIX shell: single quotes, with each single quote written as '\''.
juce::String shellWord (const juce::String& word) { return "'" + word.replace ("'", "'\\''") + "'"; }

// Wine starts a Linux program without a process handle to wait on, and leaves the thread
// handle it hands back undefined. juce::ChildProcess would wait out its whole timeout and
// then close that undefined value, which may be a live handle of this process: once it was
// the cached key of HKEY_CURRENT_USER, and every later registry call of the test program
// failed. So the command goes into a shell script that ends by writing its exit status to
// a file, and that file tells when it is done. Only the script's own path crosses the
// Windows command line; wine hands the script its Windows PATH, so it names programs by
// their full paths.
bool runAndWait (const juce::StringArray& command)
{
    const auto script = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tsr-linux-run", ".sh", false);
    const auto status = script.withFileExtension (".status");
    const auto scriptPath = unixPathOf (script);
    const auto statusPath = unixPathOf (status);

    // The script path goes unquoted onto the command line, so a blank or quote in it would split
    // it. An empty path means the translation failed.
    if (scriptPath.isEmpty() || statusPath.isEmpty() || scriptPath.containsAnyOf (" \t\"'"))
        return false;

    juce::StringArray words;

    for (const auto& word : command)
        words.add (shellWord (word));

    // The script takes the command's exit status from $? and ends it with a line feed, which marks
    // the status file as complete. The line ends must be bare line feeds: a carriage return would
    // become part of the shell's words.
    if (! script.replaceWithText (words.joinIntoString (" ") + " </dev/null >/dev/null 2>&1\nprintf '%s\\n' $? >"
                                      + shellWord (statusPath) + "\n",
                                  false, false, "\n"))
        return false;

    auto line = "/bin/sh " + scriptPath;
    // CreateProcessW may write into its command line, so it gets a modifiable copy; the extra
    // element is the terminating null.
    std::vector<wchar_t> buffer (line.toWideCharPointer(), line.toWideCharPointer() + line.length() + 1);
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION info {};
    const auto started = CreateProcessW (nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                         nullptr, &startup, &info)
                         != FALSE;

    // Only a Windows program comes with handles; for a Linux one the thread handle is not ours.
    if (started && info.hProcess != nullptr)
    {
        CloseHandle (info.hThread);
        CloseHandle (info.hProcess);
    }

    if (started)
        waitUntil ([&status] { return status.loadFileAsString().endsWithChar ('\n'); });

    // After a timeout the status file is missing or incomplete. Only the text "0" counts as
    // success, so a command that never reported is a failure.
    const auto exitCode = status.loadFileAsString().trim();
    script.deleteFile();
    status.deleteFile();
    return started && exitCode == "0";
}
#else
// Succeeds only if the command starts, ends within ten seconds and returns 0.
bool runAndWait (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) && process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}
#endif
} // namespace

// Whole minutes: JUCE's ZIP writer stores the seconds without halving them, as the DOS
// time field expects, so any other second reads back as a different time.
juce::Time payloadTime() { return juce::Time (2026, 2, 14, 9, 30, 0, 0, true); }

// Packs the entries in the given order. The builder owns the streams and reads them only in
// writeToStream, so each stream keeps its own copy of the text.
juce::MemoryBlock buildZip (const std::vector<Entry>& entries, juce::Time time)
{
    juce::ZipFile::Builder builder;

    for (const auto& entry : entries)
        builder.addEntry (new juce::MemoryInputStream (entry.content.toRawUTF8(), entry.content.getNumBytesAsUTF8(),
                                                       true),
                          9, entry.name, time);

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// A payload with a plug-in tree, a program tree and one file outside both, which an install is
// expected to leave out. Names ending in a slash are folder entries. The repeated texts come to
// 5600 and 7200 bytes, far more than the other files.
std::vector<Entry> shippedEntries()
{
    return {
        { "VST3/", "" },
        { "VST3/ovrix Tessara.vst3/", "" },
        { "VST3/ovrix Tessara.vst3/Contents/Resources/moduleinfo.json", "{ \"Name\": \"ovrix Tessara\" }" },
        { "VST3/ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3", juce::String::repeatedString ("plug-in ", 700) },
        { "VST3/ovrix Tessara.vst3/desktop.ini", "[.ShellClassInfo]\r\nIconResource=Plugin.ico,0\r\n" },
        { "VST3/ovrix Tessara.vst3/Plugin.ico", "icon" },
        { "App/", "" },
        { "App/ovrix Tessara.exe", juce::String::repeatedString ("program ", 900) },
        { "App/EULA.txt", "End-user licence agreement" },
        { "App/licenses/JUCE.txt", "JUCE licence" },
        { "App/licenses/zlib.txt", "zlib licence" },
        { "App/Manual/ovrix Tessara - User Manual.pdf", "%PDF-1.4 manual" },
        { "Other/readme.txt", "not taken" },
    };
}

// Four files below VST3 and five below App make nine; without the standalone program there is one
// fewer. Change this together with shippedEntries.
int shippedFileCount (bool standalone) { return standalone ? 9 : 8; }

// Runs one operation by value, so a test can loop over them. The result is the engine's error
// text, empty on success; only move reads movedTo.
juce::String runMaintenance (Engine& engine, Maintenance operation, const InstallState& state,
                             const InstallOptions& movedTo)
{
    switch (operation)
    {
        case Maintenance::repair: return engine.install (engine.defaultOptions(), state, {});
        case Maintenance::uninstall: return engine.uninstall (state, false, {});
        case Maintenance::move: return engine.move (state, movedTo, {});
    }

    return {};
}

SetupRoot::SetupRoot (const std::vector<Entry>& entries)
{
#if JUCE_WINDOWS
    // Test processes share the user's registry, so this lock is held for the object's whole life
    // and keeps a second SetupRoot elsewhere waiting.
    registryLock = std::make_unique<juce::InterProcessLock> ("ovrix-setup-tests-registry");
    registryLock->enter();
#endif
    root().createDirectory();
    setupProgram().getParentDirectory().createDirectory();
    setupProgram().replaceWithText (juce::String::repeatedString ("setup ", 512));
    // A bystander next to the root: filesOutsideRoot should list this file and nothing else.
    outside().replaceWithText ("must survive");
    usePayload (entries);
    // Clears keys left by a run that ended early. It needs the engine, so it comes after
    // usePayload.
    setupEngine->deleteRegistry();
}

SetupRoot::~SetupRoot()
{
    // The keys go while the lock is still held, so the next process to enter finds none of them.
    if (setupEngine != nullptr)
        setupEngine->deleteRegistry();

#if JUCE_WINDOWS
    registryLock->exit();
#endif
}

void SetupRoot::usePayload (const std::vector<Entry>& entries) { usePayloadBytes (buildZip (entries)); }

// Replaces the engine, as after starting a different setup program, while the files and registry
// stay. The action log is copied out first and handed on, so it covers the engines before and
// after.
void SetupRoot::usePayloadBytes (juce::MemoryBlock bytes)
{
    juce::StringArray log;

    if (setupEngine != nullptr)
        log = setupEngine->actionLog;

    setupEngine = std::make_unique<Engine> (root().getFullPathName(), Payload::fromMemory (std::move (bytes)),
                                            setupProgram());
    setupEngine->actionLog = log;
}

// Resolves against the default folder, not the installed one, so after a move it still points at
// the old place.
juce::File SetupRoot::app (const juce::String& relative) const
{
    return juce::File (setupEngine->defaultOptions().appDir).getChildFile (relative);
}

juce::File SetupRoot::vst3 (const juce::String& relative) const
{
    return juce::File (setupEngine->defaultOptions().vst3Dir).getChildFile (relative);
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed install the caller still gets the state as read back.
InstallState SetupRoot::installDefault()
{
    const auto error = setupEngine->install (setupEngine->defaultOptions(), setupEngine->readInstalled(), {});
    EXPECT_EQ (error, juce::String());
    return setupEngine->readInstalled();
}

// Lists files only, relative to the temporary folder, with forward slashes and in sorted order, so
// tests can compare the list on every platform.
juce::StringArray SetupRoot::allFiles() const
{
    juce::StringArray paths;

    // Links are not followed, so files behind one are not listed a second time under the link's
    // path.
    for (const auto& file : temp.folder().findChildFiles (juce::File::findFiles, true, "*",
                                                          juce::File::FollowSymlinks::no))
        paths.add (file.getRelativePathFrom (temp.folder()).replaceCharacter ('\\', '/'));

    paths.sort (false);
    return paths;
}

juce::StringArray SetupRoot::filesOutsideRoot() const
{
    juce::StringArray paths;

    // The slash belongs to the prefix: "root/a.txt" is skipped, but "root2/a.txt" would be
    // reported.
    for (const auto& path : allFiles())
        if (! path.startsWith ("root/") && ! path.startsWith ("source/"))
            paths.add (path);

    return paths;
}

// Runs a program from the given path so that its file is in use. Starting returns before the lock
// is sure to show, so the constructor waits for it; a test should still check isRunning.
RunningCopy::RunningCopy (const juce::File& path) : file (path)
{
    file.getParentDirectory().createDirectory();
#if JUCE_WINDOWS
    juce::File (TSR_SETUP_SLEEPER).copyFileTo (file);
    process.start (file.getFullPathName());
#else
    juce::File ("/bin/sleep").copyFileTo (file);
    file.setExecutePermission (true);
    process.start (juce::StringArray { file.getFullPathName(), "60" });
#endif
    waitUntil ([this] { return isFileLocked (file); });
}

// Killing is not enough: the file can stay locked for a moment, and later steps may need to
// replace or delete it.
RunningCopy::~RunningCopy()
{
    process.kill();
    process.waitForProcessToFinish (5000);
    waitUntil ([this] { return ! isFileLocked (file); });
}

bool RunningCopy::isRunning() const { return process.isRunning(); }

// Occupies name with a link to other, a copy of it, or a second hard link to the same file.
// Returns whether that worked.
bool takeName (TakenName how, const juce::File& name, const juce::File& other)
{
    switch (how)
    {
        case TakenName::link:
#if JUCE_WINDOWS
            // JUCE makes none in this build. Wine's call reports success and makes nothing.
            return CreateSymbolicLinkW (name.getFullPathName().toWideCharPointer(),
                                        other.getFullPathName().toWideCharPointer(), 0)
                       != 0
                   && name.isSymbolicLink();
#else
            return other.createSymbolicLink (name, false);
#endif

        case TakenName::file: return other.copyFileTo (name);

        case TakenName::secondName:
#if JUCE_WINDOWS
            // The new name comes first here, while the POSIX link call takes the existing file
            // first. Both names must be on one volume.
            return CreateHardLinkW (name.getFullPathName().toWideCharPointer(),
                                    other.getFullPathName().toWideCharPointer(), nullptr)
                   != 0;
#else
            return ::link (other.getFullPathName().toRawUTF8(), name.getFullPathName().toRawUTF8()) == 0;
#endif
    }

    return false;
}

#if JUCE_WINDOWS
HeldForReading::HeldForReading (const juce::File& file)
{
    // Sharing leaves out FILE_SHARE_DELETE: others can read and write the file but cannot delete
    // or rename it while the handle is open.
    const auto opened = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is not null. Mapping it to null
    // gives isHeld and the destructor one value to test.
    handle = opened != INVALID_HANDLE_VALUE ? opened : nullptr;
}

HeldForReading::~HeldForReading()
{
    if (handle != nullptr)
        CloseHandle (handle);
}

bool HeldForReading::isHeld() const { return handle != nullptr; }
#else
HeldForReading::HeldForReading (const juce::File& file) : stream (std::make_unique<juce::FileInputStream> (file)) {}

HeldForReading::~HeldForReading() = default;

bool HeldForReading::isHeld() const { return stream->openedOk(); }
#endif

// Makes a file or folder refuse writes; a path that is not a file is created as a folder first.
// Whether it worked depends on the user and the file system, so tests should ask isUnwritable.
UnwritablePath::UnwritablePath (const juce::File& p) : path (p)
{
    if (! path.existsAsFile())
        path.createDirectory();
#if JUCE_WINDOWS
    immutable = runAndWait ({ "/usr/bin/chattr", "+i", unixPathOf (path) });
#else
    // Root ignores permission bits, so only the immutable attribute stops it. For other users the
    // bits are enough; a folder keeps its execute bits so it can still be entered.
    if (geteuid() == 0)
        immutable = runAndWait ({ "/usr/bin/chattr", "+i", path.getFullPathName() });
    else
        chmod (path.getFullPathName().toRawUTF8(), path.isDirectory() ? 0555 : 0444);
#endif
}

// Must run before the surrounding folder is deleted, since an immutable entry cannot be removed.
UnwritablePath::~UnwritablePath()
{
#if JUCE_WINDOWS
    runAndWait ({ "/usr/bin/chattr", "-i", unixPathOf (path) });
#else
    if (immutable)
        runAndWait ({ "/usr/bin/chattr", "-i", path.getFullPathName() });
    else
        chmod (path.getFullPathName().toRawUTF8(), path.isDirectory() ? 0755 : 0644);
#endif
}

// Finds out by trying. Opening a JUCE output stream on an existing file does not truncate it, so
// its content survives the check.
bool UnwritablePath::isUnwritable() const
{
    if (path.existsAsFile())
        return ! juce::FileOutputStream (path).openedOk();

    const auto probe = path.getChildFile ("probe");

    if (probe.createDirectory().wasOk() && probe.isDirectory())
    {
        // The path proved writable, so the probe is removed to leave the folder as it was.
        probe.deleteFile();
        return false;
    }

    return true;
}

// Makes copying the source fail while the object lives. On Windows the file is opened without
// sharing, so a copy cannot read it; elsewhere a file size limit breaks the copy off partway. That
// limit holds for every file this process writes.
FailingCopies::FailingCopies (const juce::File& source)
{
#if JUCE_WINDOWS
    const auto opened = CreateFileW (source.getFullPathName().toWideCharPointer(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = opened != INVALID_HANDLE_VALUE ? opened : nullptr;
    // Tries a read as well, so active is true only if the lock really keeps others out.
    active = handle != nullptr && ! juce::FileInputStream (source).openedOk();
#else
    // A write past the limit then fails with EFBIG instead of ending the process.
    std::signal (SIGXFSZ, SIG_IGN);
    rlimit limit {};

    // A source within the limit would be copied whole, so nothing is changed and active is not
    // set.
    if (source.getSize() <= writeLimit || getrlimit (RLIMIT_FSIZE, &limit) != 0)
        return;

    savedLimit = limit.rlim_cur;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    limit.rlim_cur = writeLimit;
    active = setrlimit (RLIMIT_FSIZE, &limit) == 0;
#endif
}

FailingCopies::~FailingCopies()
{
#if JUCE_WINDOWS
    if (handle != nullptr)
        CloseHandle (handle);
#else
    rlimit limit {};

    if (active && getrlimit (RLIMIT_FSIZE, &limit) == 0)
    {
        limit.rlim_cur = static_cast<rlim_t> (savedLimit);
        setrlimit (RLIMIT_FSIZE, &limit);
    }
#endif
}

// Applies the changes in order and saves each old value first. A null value removes the variable
// for the object's lifetime.
ScopedEnvironment::ScopedEnvironment (std::initializer_list<std::pair<const char*, const char*>> changes)
{
    for (const auto& [name, value] : changes)
    {
        saved.emplace_back (name, readVariable (name));
        writeVariable (name, value != nullptr ? std::optional<juce::String> (value) : std::nullopt);
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Goes backwards so that a name listed twice gets its first value back: changing a to b and
    // then c saves a and b, and restoring writes b, then a.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        writeVariable (it->first, it->second);
}

#if JUCE_WINDOWS
juce::String windowsRegString (const juce::String& keyPath, const juce::String& name)
{
    const auto key = splitKey (keyPath);
    WCHAR buffer[2048] = {};
    // Counted in bytes, not characters. A value that does not fit makes the call fail and reads as
    // "<missing>".
    DWORD size = sizeof (buffer);

    if (RegGetValueW (key.root, key.subKey.toWideCharPointer(), name.toWideCharPointer(), RRF_RT_REG_SZ, nullptr,
                      buffer, &size)
        != ERROR_SUCCESS)
        return "<missing>";

    return juce::String (buffer);
}

// Returns nullopt for a missing value, which keeps it apart from a stored 0.
std::optional<juce::uint32> windowsRegDword (const juce::String& keyPath, const juce::String& name)
{
    const auto key = splitKey (keyPath);
    DWORD value = 0;
    DWORD size = sizeof (value);

    if (RegGetValueW (key.root, key.subKey.toWideCharPointer(), name.toWideCharPointer(), RRF_RT_REG_DWORD, nullptr,
                      &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;

    return static_cast<juce::uint32> (value);
}

bool windowsRegKeyExists (const juce::String& keyPath)
{
    const auto key = splitKey (keyPath);
    HKEY handle = nullptr;

    // Opens without creating, so asking leaves no key behind. The flag selects the 64-bit view
    // whatever the bitness of the test program.
    if (RegOpenKeyExW (key.root, key.subKey.toWideCharPointer(), 0, KEY_READ | KEY_WOW64_64KEY, &handle)
        != ERROR_SUCCESS)
        return false;

    RegCloseKey (handle);
    return true;
}
#endif

// On Windows this reads the real registry without going through the engine, so it checks what was
// truly written. Elsewhere the engine's own registry is asked. There the name is appended
// directly, so keyPath must end with a backslash.
juce::String registryString (Engine& engine, const juce::String& keyPath, const juce::String& name)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (engine);
    return windowsRegString (keyPath, name);
#else
    return engine.registry().getString (keyPath + name, "<missing>");
#endif
}

std::optional<juce::uint32> registryDword (Engine& engine, const juce::String& keyPath, const juce::String& name)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (engine);
    return windowsRegDword (keyPath, name);
#else
    return engine.registry().getDword (keyPath + name);
#endif
}

bool registryKeyExists (Engine& engine, const juce::String& keyPath)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (engine);
    return windowsRegKeyExists (keyPath);
#else
    // Unlike the value lookups, this one asks for the key itself, so the closing backslash is
    // taken off.
    return engine.registry().keyExists (keyPath.trimCharactersAtEnd ("\\"));
#endif
}

FolderLinks::FolderLinks()
{
    // The hook reports the paths in shown as reparse points. It captures this object, so the
    // object must stay in place until the destructor clears the hook.
    files::setReparsePointHook ([this] (const juce::File& path) { return shown.contains (path); });
}

FolderLinks::~FolderLinks()
{
    files::setReparsePointHook ({});
}

// Makes link lead to the folder target. On Windows the new path is also added to shown, and
// isDirectory confirms that the link can be followed; elsewhere a symbolic link is enough.
bool FolderLinks::make (const juce::File& target, const juce::File& link)
{
#if JUCE_WINDOWS
    // -T: a name that is taken is refused, never given a link inside it.
    if (!runAndWait ({"/bin/ln", "-sT", unixPathOf (target), unixPathOf (link)}))
        return false;

    show (link);
    return link.isDirectory();
#else
    return target.createSymbolicLink (link, false);
#endif
}

// Moves the folder away, then puts a link to target under its old name. The order matters because
// the name must be free for the link. If linking fails, the folder stays at movedTo. The link is
// not added to any FolderLinks, so a test that needs it there calls show.
bool replaceFolderWithLink (const juce::File& folder, const juce::File& movedTo, const juce::File& target)
{
#if JUCE_WINDOWS
    return runAndWait ({"/bin/mv", "-T", unixPathOf (folder), unixPathOf (movedTo)}) &&
           runAndWait ({"/bin/ln", "-sT", unixPathOf (target), unixPathOf (folder)}) && folder.isDirectory();
#else
    return folder.moveFileTo (movedTo) && target.createSymbolicLink (folder, false);
#endif
}

// Changes nothing on disk; it only makes the hook report this path as a reparse point.
void FolderLinks::show (const juce::File& path)
{
    shown.add (path);
}

} // namespace ovrix::setup::test
