#pragma once

#include "HandedUserData.h"
#include "InstallRecords.h"
#include "system/Payload.h"
#include "system/Registry.h"

#include <optional>

namespace ovrix::setup
{

namespace product
{
inline constexpr const char* name = "ovrix Tessara";
inline constexpr const char* version = "1.6.5";
inline constexpr const char* publisher = "ovrix.";
inline constexpr const char* programFile = "ovrix Tessara.exe";
inline constexpr const char* setupFile = "ovrix Tessara Setup.exe";
inline constexpr const char* bundleFolder = "ovrix Tessara.vst3";
inline constexpr const char* oldBundleFolder = "TSR Tessara.vst3";
inline constexpr const char* moduleInBundle = "ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3";
/** The file that names the bundle folder's icon for Windows Explorer. */
inline constexpr const char* bundleFolderSettings = "ovrix Tessara.vst3/desktop.ini";
#if JUCE_WINDOWS
inline constexpr const char* nativeProgramFile = "ovrix Tessara.exe";
inline constexpr const char* nativeModuleInBundle = "ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3";
#else
/** The Linux build's standalone program and plug-in module, which its payload carries beside
    the names above. */
inline constexpr const char* nativeProgramFile = "ovrix Tessara";
inline constexpr const char* nativeModuleInBundle = "ovrix Tessara.vst3/Contents/x86_64-linux/ovrix Tessara.so";
#endif
inline constexpr const char* manifestFile = "install.xml";
inline constexpr const char* settingsFile = "ovrix Tessara.settings";
inline constexpr const char* profilesFolder = "Controller Profiles";
inline constexpr const char* makerFolder = "ovrix";
inline constexpr const char* webSite = "https://www.ovrix.com/tessara";
inline constexpr const char* supportMail = "mailto:support@ovrix.com";
} // namespace product

/** The setup program's engine: every file, registry and shortcut operation of installing,
    updating, repairing, moving, resetting and removing the product.

    Operations return the empty text on success, otherwise one sentence for the user; nothing
    is thrown. A failed operation keeps what it changed so far; the records (install.xml,
    registry, shortcuts) are written last, so they keep describing the files on disk.

    In test mode (a non-empty test root) every folder and registry key lies below the test
    root or below a test key of the current user, never in the system's own places. */
class Engine
{
public:
    /** Reads the payload the running program carries and copies the running program as the
        setup copy. */
    explicit Engine (const juce::String& testRoot);

    /** Takes the payload and the setup program from the caller (tests). */
    Engine (const juce::String& testRoot, std::shared_ptr<const Payload> payload, const juce::File& setupProgram);

    /** One line per action, in the order the operations did them; never cleared. */
    juce::StringArray actionLog;

    /** The test-mode folder, or empty in normal mode. */
    const juce::String testRoot;

    bool isTestMode() const noexcept { return testRoot.isNotEmpty(); }

    // Locations. A folder that the system cannot name gives the empty text.
    InstallOptions defaultOptions() const;
    /** The folder handed over by useUserDataFolder, else this process's own. */
    juce::String userDataFolder() const;

    /** Makes reset and uninstall act on this user-data folder instead of this process's own.
        The elevated copy runs as whoever gave the administrator's name and password, so the
        copy the user started hands over the user's folder. Only that folder is then cleared:
        never another one in its place, nothing when it is not there (it is not made either),
        and nothing but a refusal when handedUserDataRefusal refuses it. */
    void useUserDataFolder (const juce::String& folder);

    /** The sentence that refuses a handed-over user-data folder (refuseHandedUserData), or
        the empty text when none was handed over or it may be cleared. It may lie directly in
        any account's roaming application data, or in test mode in the test root's "AppData";
        it keeps clear of the installed and the default program and VST3 folders. */
    juce::String handedUserDataRefusal() const;

    /** For an operation that clears no user data: the action-log line saying that the handed
        folder, which handedUserDataRefusal refuses, was left alone (leaveHandedUserData), or
        the empty text when there is nothing to say. */
    juce::String handedUserDataLeftAlone() const;

    juce::String startMenuFolder() const;
    juce::String desktopFolder() const;
    juce::String productKey() const;
    juce::String uninstallKey() const;

    // Records.
    InstallState readInstalled() const;
    /** Reads install.xml into the state's version, flags and file lists: the empty text when
        it was read, else the reason it was refused, with the state left as it was. */
    static juce::String readManifest (const juce::File& manifest, InstallState& state);
    static bool writeManifest (const InstallOptions& options, const juce::StringArray& appFiles,
                               const juce::StringArray& vst3Files);
    /** Writes the product and uninstall values; true when every value was written. */
    bool writeRegistry (const InstallOptions& options, juce::int64 sizeInBytes);
    void deleteRegistry();
    void createShortcuts (const InstallOptions& options);
    void removeShortcuts();
    juce::StringArray findOldBundles (const InstallOptions& options) const;

    /** True for the standalone program's path in the program folder, by the Windows name or
        the name of this system's build. */
    static bool isProgramFile (const juce::String& relative);

    /** The payload's unpacked size: the sum of its entries' sizes; 0 without a payload. */
    juce::int64 payloadUnpackedSize() const;

    /** True when the plug-in module or the standalone program cannot be opened for writing. */
    bool isInUse (const juce::String& appDir, const juce::String& vst3Dir) const;

    /** Marks the bundle folder in the VST3 folder so that Explorer shows the icon its
        desktop.ini names (files::markFolderIcon), when the bundle's listed files hold that
        file and it is there; never through a link below the VST3 folder. True when done or
        when there is nothing to mark. */
    static bool markBundleIcon (const juce::String& vst3Dir, const juce::StringArray& vst3Files);

    // Operations.
    juce::String install (const InstallOptions& options, const InstallState& state, const ProgressCallback& progress);
    juce::String move (const InstallState& state, const InstallOptions& options, const ProgressCallback& progress);
    juce::String reset (bool audioSettings, bool controllerProfiles);
    juce::String uninstall (const InstallState& state, bool withUserData, const ProgressCallback& progress);

    /** The registry this engine writes: the system's, or in test mode on Linux a store below
        the test root. */
    Registry& registry() noexcept { return reg; }

private:
    UserDataPlaces userDataPlaces() const;

    std::optional<juce::String> handedUserData;
    std::shared_ptr<const Payload> payload;
    juce::File setupProgram;
    Registry reg;
};

} // namespace ovrix::setup
