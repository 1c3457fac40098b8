/*
 * Finds the user's settings, documents and temporary folders, and takes stored path strings apart
 * without touching the disk. The folder functions ask testFolder first and turn to the system only
 * when no test root is set; an empty juce::File means "none" at every stage. Windows answers
 * through the shell and the registry, other systems through HOME and the XDG variables. The string
 * helpers rest on lastSeparator, so both slashes count everywhere.
 */
#include "PlatformPaths.h"

#include <mutex>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace tsr::platform
{
namespace
{
// Held for every read and write of testRoot, so one thread may change the root while another asks
// for a folder.
std::mutex rootLock;
juce::File testRoot;

juce::File testFolder (const char* name)
{
    const std::lock_guard<std::mutex> lock (rootLock);
    return testRoot == juce::File() ? juce::File() : testRoot.getChildFile (name);
}

#if JUCE_WINDOWS
juce::File shellFolder (int csidl)
{
    WCHAR buffer[MAX_PATH + 1] = {};

    // FALSE keeps the shell from creating a missing folder.
    if (! SHGetSpecialFolderPathW (nullptr, buffer, csidl, FALSE))
        return {};

    return juce::File (juce::String (buffer));
}
#else
juce::File homeFolder()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    return juce::File::isAbsolutePath (home) ? juce::File (home) : juce::File();
}

// A relative value counts as unset: XDG_CONFIG_HOME=/data/conf is taken as it is, while "conf"
// leads to .config below HOME.
juce::File xdgFolder (const char* variable, const char* fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    if (juce::File::isAbsolutePath (value))
        return juce::File (value);

    const auto home = homeFolder();
    return home == juce::File() ? juce::File() : home.getChildFile (fallback);
}

juce::File xdgConfigFolder()
{
    return xdgFolder ("XDG_CONFIG_HOME", ".config");
}

// user-dirs.dirs holds lines such as XDG_DOCUMENTS_DIR="$HOME/Documents".
juce::File xdgDocumentsFolder()
{
    const auto home = homeFolder();
    const auto dirsFile = xdgConfigFolder().getChildFile ("user-dirs.dirs");

    if (home != juce::File() && dirsFile.existsAsFile())
    {
        juce::StringArray lines;
        dirsFile.readLines (lines);

        for (auto line : lines)
        {
            line = line.trim();

            if (! line.startsWith ("XDG_DOCUMENTS_DIR="))
                continue;

            // With HOME=/home/me, "$HOME/Docs" loses its quotes here, then its first five
            // characters, and becomes /home/me/Docs. A value that is still relative is passed over
            // and the search goes on.
            auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            if (value.startsWith ("$HOME"))
                value = home.getFullPathName() + value.substring (5);

            if (juce::File::isAbsolutePath (value))
                return juce::File (value);
        }
    }

    return home == juce::File() ? juce::File() : home.getChildFile ("Documents");
}
#endif

// The later of the two kinds, or -1 when the path has neither: "C:\a/b.wav" gives 4.
int lastSeparator (const juce::String& path)
{
    return juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
}

bool isSeparator (juce::juce_wchar c) { return c == '\\' || c == '/'; }
} // namespace

juce::File userAppDataFolder()
{
    if (auto folder = testFolder ("AppData"); folder != juce::File())
        return folder;

#if JUCE_WINDOWS
    return shellFolder (CSIDL_APPDATA);
#else
    return xdgConfigFolder();
#endif
}

juce::Array<juce::File> roamingAppDataFolders()
{
    juce::Array<juce::File> folders;

    if (const auto own = userAppDataFolder(); own != juce::File())
        folders.add (own);

#if JUCE_WINDOWS
    // Under a test root the real accounts' profiles must stay out of the list.
    if (testFolder ("AppData") != juce::File())
        return folders;

    // An administrator's process may act for the user who started it under another account,
    // so every account's profile counts, as the system lists them. Accounts have SIDs of the
    // machine or a domain (S-1-5-21-...) or of a cloud directory (S-1-12-1-...); the services'
    // profiles (S-1-5-18, -19, -20) are no one's settings.
    HKEY list = nullptr;

    // KEY_WOW64_64KEY makes a 32-bit process read the 64-bit registry view too. If the key can't
    // be opened, this account's folder still stands.
    if (RegOpenKeyExW (HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList", 0,
                       KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS)
        return folders;

    for (DWORD index = 0;; ++index)
    {
        WCHAR sid[256] = {};
        // Set anew each round, because RegEnumKeyExW overwrites it with the length of the name it
        // found.
        DWORD sidLength = 256;

        if (RegEnumKeyExW (list, index, sid, &sidLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;

        const juce::String name (sid);

        if (!name.startsWith ("S-1-5-21-") && !name.startsWith ("S-1-12-1-"))
            continue;

        // REG_EXPAND_SZ (%SystemDrive%\Users\name) comes back expanded.
        WCHAR path[MAX_PATH + 1] = {};
        // Counted in bytes, one character short of the buffer, so a zero always remains at the
        // end.
        DWORD size = sizeof (path) - sizeof (WCHAR);

        // This account's own profile normally yields the folder added first, so duplicates are
        // dropped. Nothing checks that the folder exists.
        if (RegGetValueW (list, sid, L"ProfileImagePath", RRF_RT_REG_SZ, nullptr, path, &size) ==
            ERROR_SUCCESS)
            if (const juce::String profile (path); juce::File::isAbsolutePath (profile))
                folders.addIfNotAlreadyThere (juce::File (profile).getChildFile ("AppData\\Roaming"));
    }

    RegCloseKey (list);
#endif
    return folders;
}

juce::File userDocumentsFolder()
{
    if (auto folder = testFolder ("Documents"); folder != juce::File())
        return folder;

#if JUCE_WINDOWS
    return shellFolder (CSIDL_PERSONAL);
#else
    return xdgDocumentsFolder();
#endif
}

juce::File userTempFolder()
{
    if (auto folder = testFolder ("Temp"); folder != juce::File())
        return folder;

#if JUCE_WINDOWS
    WCHAR buffer[2048] = {};
    const auto length = GetTempPathW (2048, buffer);

    // Zero means failure; 2048 or more means the buffer was too small and holds no usable path.
    if (length == 0 || length >= 2048)
        return {};

    return juce::File (juce::String (buffer));
#else
    return xdgFolder ("XDG_CACHE_HOME", ".cache");
#endif
}

void setFolderRootForTesting (const juce::File& root)
{
    const std::lock_guard<std::mutex> lock (rootLock);
    testRoot = root;
}

juce::String fileNameOf (const juce::String& path)
{
    // Without a separator this is substring (0), the whole path.
    return path.substring (lastSeparator (path) + 1);
}

juce::String fileExtensionOf (const juce::String& path)
{
    const auto dot = path.lastIndexOfChar ('.');
    // In "/a.b/kick" the dot at 2 lies before the separator at 4, so there is no extension. With
    // neither present, -1 > -1 is false as well.
    return dot > lastSeparator (path) ? path.substring (dot) : juce::String();
}

juce::String fileStemOf (const juce::String& path)
{
    const auto name = fileNameOf (path);
    // Only the last extension goes: "kick.v2.wav" becomes "kick.v2", and ".wav" becomes empty.
    return name.dropLastCharacters (fileExtensionOf (name).length());
}

juce::String parentPathOf (const juce::String& path)
{
    const auto separator = lastSeparator (path);

    if (separator < 0)
        return path;

    // "/kick.wav" keeps its "/", since an empty parent would no longer be absolute.
    return separator == 0 ? path.substring (0, 1) : path.substring (0, separator);
}

bool isAbsolutePath (const juce::String& path)
{
    return isSeparator (path[0]) || (path.length() >= 2 && path[1] == ':');
}

bool isWindowsDeviceName (const juce::String& name)
{
    // Windows ignores spaces before the dot too, so "nul .txt" is cut to "NUL".
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;

    // "COM1" matches; "COM10" is too long and "COMA" has no digit.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
           && juce::CharacterFunctions::isDigit (stem[3]);
}

bool isPortableFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf ("\\/:*?\"<>|"))
        return false;

    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;

    // Windows drops a trailing dot or space, so such a name would reach a different file there.
    const auto last = name.getLastCharacter();
    return last != '.' && last != ' ' && !isWindowsDeviceName (name);
}

} // namespace tsr::platform
