/*
 * Looks up the folders an installation needs and makes and reads shortcuts. On Windows a shortcut
 * is a shell link handled through COM; elsewhere it is a small XML file holding the target and
 * description, read back through readOutsideXml. Failures come back as false, an empty string or a
 * default Shortcut, so callers must check for these before using a result.
 */
#include "Shell.h"

#include "OutsideXml.h"
#include "platform/PlatformPaths.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <objbase.h>
 #include <shlobj.h>
 #include <shobjidl.h>
#endif

namespace ovrix::setup::shell
{

#if JUCE_WINDOWS

namespace
{
juce::String shellFolder (int csidl)
{
    // FALSE asks for the path without creating the folder; a failed lookup gives an empty string.
    WCHAR buffer[MAX_PATH + 1] = {};
    return SHGetSpecialFolderPathW (nullptr, buffer, csidl, FALSE) ? juce::String (buffer) : juce::String();
}

// COM is initialised for the calling thread for as long as one link is made or read, and
// released again when this thread's initialisation was ours.
struct ComScope
{
    // S_FALSE, for a thread already initialised the same way, counts as success and needs its own
    // CoUninitialize. A thread set up with another threading model makes the call fail; that
    // initialisation belongs to someone else and must not be undone here.
    ComScope() : ours (SUCCEEDED (CoInitializeEx (nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (ours)
            CoUninitialize();
    }
    const bool ours;
};

// Owns one counted reference, filled in through the address of `p` and released on every way out
// of the function; `p` stays null when the call that fills it fails.
template <typename Interface>
struct ComRef
{
    ~ComRef()
    {
        if (p != nullptr)
            p->Release();
    }
    Interface* p = nullptr;
};
} // namespace

juce::String knownFolder (KnownFolder which)
{
    switch (which)
    {
        case KnownFolder::programFiles: return shellFolder (CSIDL_PROGRAM_FILES);
        case KnownFolder::appData: return tsr::platform::userAppDataFolder().getFullPathName();
        case KnownFolder::commonAppData: return shellFolder (CSIDL_COMMON_APPDATA);
    }

    return {};
}

juce::String defaultPublicFolder() { return "C:\\Users\\Public"; }

bool createShortcut (const juce::File& link, const juce::String& target, const juce::String& description)
{
    // Declared before the references so that it is destroyed after them: they must be released
    // before COM is shut down.
    const ComScope com;
    ComRef<IShellLinkW> shellLink;
    ComRef<IPersistFile> persist;

    if (FAILED (CoCreateInstance (CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**> (&shellLink.p))))
        return false;

    if (FAILED (shellLink.p->SetPath (target.toWideCharPointer()))
        || FAILED (shellLink.p->SetDescription (description.toWideCharPointer()))
        || FAILED (shellLink.p->QueryInterface (IID_IPersistFile, reinterpret_cast<void**> (&persist.p))))
        return false;

    // Nothing reaches the disk before this call, so a failure in an earlier step leaves the link's
    // path untouched.
    return SUCCEEDED (persist.p->Save (link.getFullPathName().toWideCharPointer(), TRUE));
}

Shortcut readShortcut (const juce::File& link)
{
    const ComScope com;
    ComRef<IShellLinkW> shellLink;
    ComRef<IPersistFile> persist;

    if (FAILED (CoCreateInstance (CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**> (&shellLink.p)))
        || FAILED (shellLink.p->QueryInterface (IID_IPersistFile, reinterpret_cast<void**> (&persist.p)))
        || FAILED (persist.p->Load (link.getFullPathName().toWideCharPointer(), STGM_READ)))
        return {};

    // One character longer than the size passed on, and zeroed, so the text ends in a null.
    WCHAR path[MAX_PATH + 1] = {};
    WCHAR description[INFOTIPSIZE + 1] = {};

    // SLGP_RAWPATH gives the path as stored, with environment variables unexpanded. The link is
    // not resolved, so a target that no longer exists is still reported.
    if (FAILED (shellLink.p->GetPath (path, MAX_PATH, nullptr, SLGP_RAWPATH))
        || FAILED (shellLink.p->GetDescription (description, INFOTIPSIZE)))
        return {};

    return { true, juce::String (path), juce::String (description) };
}

#else

namespace
{
juce::File homeFolder()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // An unset or relative HOME gives an empty File, which belowHome turns into an empty string
    // instead of a path relative to the working folder.
    return juce::File::isAbsolutePath (home) ? juce::File (home) : juce::File();
}

juce::String belowHome (const char* relative)
{
    const auto home = homeFolder();
    return home == juce::File() ? juce::String() : home.getChildFile (relative).getFullPathName();
}
} // namespace

juce::String knownFolder (KnownFolder which)
{
    switch (which)
    {
        case KnownFolder::programFiles: return belowHome (".local/opt");
        case KnownFolder::appData: return tsr::platform::userAppDataFolder().getFullPathName();
        case KnownFolder::commonAppData:
        {
            const auto data = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
            // An XDG_DATA_HOME of "/data" is taken as it is; unset or relative, as in "data", it
            // gives way to the folder below HOME.
            return juce::File::isAbsolutePath (data) ? data : belowHome (".local/share");
        }
    }

    return {};
}

juce::String defaultPublicFolder() { return belowHome ("Public"); }

bool createShortcut (const juce::File& link, const juce::String& target, const juce::String& description)
{
    juce::XmlElement xml ("Shortcut");
    xml.setAttribute ("target", target);
    xml.setAttribute ("description", description);
    return xml.writeTo (link);
}

Shortcut readShortcut (const juce::File& link)
{
    const auto xml = readOutsideXml (link, "Shortcut").xml;

    // The reason for a refusal is dropped here: a missing file, damaged XML and another root
    // element all read as no shortcut.
    if (xml == nullptr)
        return {};

    // A missing attribute reads as an empty string, and the shortcut still counts as found.
    return { true, xml->getStringAttribute ("target"), xml->getStringAttribute ("description") };
}

#endif

} // namespace ovrix::setup::shell
