/*
 * Works out where the product's folders, registry keys and shortcuts lie, keeps the records of an
 * installation, and starts the operations that change it. Locations are computed anew from the
 * test root or the system, and one that cannot be named travels on as empty text, which the code
 * tests before it touches a disk. The registry says whether and where the product is installed;
 * install.xml in that folder adds the chosen options and the file lists. Install, move and
 * uninstall are run by objects that receive this engine, while reset does its work here. A
 * user-data folder has to be handed over before reset or uninstall to have an effect on them.
 */
#include "Engine.h"

#include "HandedUserData.h"
#include "InstallMove.h"
#include "PayloadInstall.h"
#include "SafePaths.h"
#include "StandaloneSettings.h"
#include "Uninstall.h"
#include "Versions.h"
#include "platform/PlatformPaths.h"
#include "system/FileCalls.h"
#include "system/FolderGuard.h"
#include "system/FolderTree.h"
#include "system/OutsideXml.h"
#include "system/Shell.h"

namespace ovrix::setup
{
namespace
{
// Joins path pieces to a base with the system's separator; a piece may itself hold several
// names separated by backslashes. An unknown base (empty, or not a complete path) stays
// unknown instead of turning the result into a path relative to a drive's root.
juce::String joinPath (const juce::String& base, std::initializer_list<const char*> pieces)
{
    if (! isFullPath (base))
        return {};

    // On Windows, "C:\Apps\" with the piece "ovrix" first loses its trailing backslash and becomes
    // "C:\Apps\ovrix".
    const auto separator = juce::File::getSeparatorString();
    auto path = base;

    // A drive root keeps its separator, because "D:" without it means the current folder of that
    // drive. The length test keeps a lone "/" from being emptied.
    while (path.length() > 1 && (path.endsWithChar ('\\') || path.endsWithChar ('/')) && ! path.endsWith (":\\")
           && ! path.endsWith (":/"))
        path = path.dropLastCharacters (1);

    // A separator is added only where the path does not already end in one, so "D:\" gives
    // "D:\ovrix" and not a doubled backslash. Backslashes inside a piece become the system's
    // separator, so the Start Menu piece also splits into folders on Linux.
    for (const auto* piece : pieces)
        path << (path.endsWith (separator) ? "" : separator)
             << juce::String (piece).replaceCharacter ('\\', juce::File::getSeparatorChar());

    return path;
}

juce::String environment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

juce::String programFilesFolder() { return shell::knownFolder (shell::KnownFolder::programFiles); }

juce::String commonFilesFolder()
{
    // CommonProgramW6432 comes first because it names the 64-bit folder even in a 32-bit process,
    // where CommonProgramFiles points to the 32-bit one. An unset or empty variable moves on to
    // the next name, and then to the folder below Program Files.
    for (const auto* name : { "CommonProgramW6432", "CommonProgramFiles" })
        if (const auto value = environment (name); value.isNotEmpty())
            return value;

    return joinPath (programFilesFolder(), { "Common Files" });
}

juce::String publicFolder()
{
    const auto value = environment ("PUBLIC");
    return value.isNotEmpty() ? value : shell::defaultPublicFolder();
}

juce::File registryStore (const juce::String& testRoot)
{
    // The store lies in "Registry" below a test root, otherwise in "ovrix Registry" below the
    // application data. If that base is unknown, joinPath gives empty text and the result is an
    // empty File.
    const auto base = testRoot.isNotEmpty() ? testRoot : shell::knownFolder (shell::KnownFolder::appData);
    const auto folder = joinPath (base, { testRoot.isNotEmpty() ? "Registry" : "ovrix Registry" });
    return folder.isNotEmpty() ? juce::File (folder) : juce::File();
}

// A boolean attribute is true when its first non-blank character is 1, t, T, y or Y.
bool boolAttribute (const juce::XmlElement& xml, const char* name, bool fallback)
{
    if (! xml.hasAttribute (name))
        return fallback;

    // An attribute that is present but empty or blank has a null first character and reads as
    // false; the fallback counts only when the attribute is missing.
    const auto first = xml.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

juce::String fullPathOf (const juce::String& path)
{
    // A complete path comes back as itself; a relative one is resolved against the process's
    // current working directory, so its result depends on where the program was started.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}

void makeLink (const juce::File& link, const juce::String& target, const juce::String& description)
{
    // An existing link is removed first, so the new one never has to be written over it. No result
    // is passed on: a shortcut that cannot be made does not stop the caller.
    link.deleteFile();
    shell::createShortcut (link, target, description);
}

// Creation and removal both take the name from here, so a link made on the desktop is found again
// when it has to go.
juce::String productLinkName() { return juce::String (product::name) + ".lnk"; }
} // namespace

Engine::Engine (const juce::String& root)
    : Engine (root, Payload::embedded(), juce::File::getSpecialLocation (juce::File::currentExecutableFile))
{
}

Engine::Engine (const juce::String& root, std::shared_ptr<const Payload> archive, const juce::File& program)
    : testRoot (root), payload (std::move (archive)), setupProgram (program), reg (registryStore (root))
{
}

InstallOptions Engine::defaultOptions() const
{
    // Only the two folders are set here; the other options keep the values InstallOptions gives
    // them. With the test root "/tmp/t" the program folder is "/tmp/t/Program Files/ovrix/ovrix
    // Tessara".
    InstallOptions options;

    if (isTestMode())
    {
        options.appDir = joinPath (testRoot, { "Program Files", product::makerFolder, product::name });
        options.vst3Dir = joinPath (testRoot, { "Common Files", "VST3" });
    }
    else
    {
        options.appDir = joinPath (programFilesFolder(), { product::makerFolder, product::name });
        options.vst3Dir = joinPath (commonFilesFolder(), { "VST3" });
    }

    return options;
}

juce::String Engine::userDataFolder() const
{
    // The test is whether a folder was handed over, not whether its text is filled: an empty
    // handed text is returned as it is, so this process's own folder never steps in for it.
    if (handedUserData.has_value())
        return *handedUserData;

    return isTestMode() ? joinPath (testRoot, { "AppData", product::name })
                        : joinPath (shell::knownFolder (shell::KnownFolder::appData), { product::name });
}

void Engine::useUserDataFolder (const juce::String& folder)
{
    handedUserData = folder;
}

UserDataPlaces Engine::userDataPlaces() const
{
    UserDataPlaces places;

    for (const auto& folder : tsr::platform::roamingAppDataFolders())
        places.roamingFolders.add (folder.getFullPathName());

    if (isTestMode())
        places.roamingFolders.add (joinPath (testRoot, {"AppData"}));

    // The installed folders come from the records and may be moved ones, so the default folders
    // are listed beside them. With no installation on record, the defaults still stand in the
    // list.
    const auto state = readInstalled();
    const auto defaults = defaultOptions();
    places.programFolders = {state.appDir, defaults.appDir};
    places.vst3Folders = {state.vst3Dir, defaults.vst3Dir};
    return places;
}

juce::String Engine::handedUserDataRefusal() const
{
    // The places are gathered again on each call, so the answer follows the records as they are
    // now, not as they were when the folder was handed over.
    return handedUserData.has_value() ? refuseHandedUserData (*handedUserData, userDataPlaces())
                                      : juce::String();
}

juce::String Engine::handedUserDataLeftAlone() const
{
    return handedUserData.has_value() ? leaveHandedUserData (*handedUserData, userDataPlaces())
                                      : juce::String();
}

juce::String Engine::startMenuFolder() const
{
    return isTestMode() ? joinPath (testRoot, { "Start Menu", product::name })
                        : joinPath (shell::knownFolder (shell::KnownFolder::commonAppData),
                                    { "Microsoft\\Windows\\Start Menu\\Programs", product::name });
}

juce::String Engine::desktopFolder() const
{
    return isTestMode() ? joinPath (testRoot, { "Desktop" }) : joinPath (publicFolder(), { "Desktop" });
}

juce::String Engine::productKey() const
{
    // The trailing backslash belongs to the key text: value names are appended directly, as in
    // productKey() + "Version", and deleteRegistry cuts it off again. The test key lies under the
    // current user, where writing needs no administrator.
    return isTestMode() ? "HKEY_CURRENT_USER\\Software\\ovrix\\SetupTest\\Product\\"
                        : "HKEY_LOCAL_MACHINE\\Software\\ovrix\\ovrix Tessara\\";
}

juce::String Engine::uninstallKey() const
{
    // Windows builds its list of installed programs from the subkeys of this machine-wide
    // Uninstall key. The test key lies elsewhere, so a test installation does not appear in that
    // list.
    return isTestMode() ? "HKEY_CURRENT_USER\\Software\\ovrix\\SetupTest\\Uninstall\\"
                        : "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ovrix Tessara\\";
}

InstallState Engine::readInstalled() const
{
    InstallState state;
    const auto installDir = reg.getString (productKey() + "InstallDir");

    // InstallDir alone decides whether the product counts as installed. Without it the untouched
    // state is returned and other values left in the key are ignored.
    if (installDir.isEmpty())
        return state;

    state.installed = true;
    state.version = reg.getString (productKey() + "Version");
    state.appDir = fullPathOf (installDir);

    const auto vst3Dir = reg.getString (productKey() + "Vst3Dir");
    state.vst3Dir = vst3Dir.isNotEmpty() ? fullPathOf (vst3Dir) : defaultOptions().vst3Dir;

    if (! isFullPath (state.appDir))
        return state;

    // The reason for a refused manifest is dropped here: the state still says installed, with the
    // registry's version and folders but without file lists from install.xml. When the manifest is
    // read and carries a version, that one replaces the registry's.
    readManifest (juce::File (state.appDir).getChildFile (product::manifestFile), state);
    return state;
}

juce::String Engine::readManifest (const juce::File& manifest, InstallState& state)
{
    const auto read = readOutsideXml (manifest);

    if (read.xml == nullptr)
        return read.refusal;

    const auto& xml = *read.xml;

    if (xml.hasAttribute ("version"))
        state.version = xml.getStringAttribute ("version");

    // The fallbacks apply to a manifest that lacks the attribute: the standalone program and the
    // Start Menu entries then count as chosen, the desktop link as not chosen.
    state.standalone = boolAttribute (xml, "standalone", true);
    state.startMenu = boolAttribute (xml, "startMenu", true);
    state.desktop = boolAttribute (xml, "desktop", false);

    for (const auto* child : xml.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("File"))
            continue;

        // Only the exact text "vst3" selects the plug-in list; a missing or different root puts
        // the path among the program files. Paths are appended without clearing the lists, so a
        // state that already holds files would list them twice.
        const auto path = child->getStringAttribute ("path");
        (child->getStringAttribute ("root") == "vst3" ? state.vst3Files : state.appFiles).add (path);
    }

    return {};
}

bool Engine::writeManifest (const InstallOptions& options, const juce::StringArray& appFiles,
                            const juce::StringArray& vst3Files)
{
    if (! isFullPath (options.appDir))
        return false;

    juce::XmlElement root ("ovrixInstall");
    root.setAttribute ("product", product::name);
    root.setAttribute ("version", product::version);
    root.setAttribute ("appDir", options.appDir);
    root.setAttribute ("vst3Dir", options.vst3Dir);
    // The flags are written as 1 and 0, which boolAttribute reads back as true and false.
    root.setAttribute ("standalone", options.standalone ? 1 : 0);
    root.setAttribute ("startMenu", options.startMenu ? 1 : 0);
    root.setAttribute ("desktop", options.desktop ? 1 : 0);

    for (const auto& [files, rootName] : { std::pair { &appFiles, "app" }, std::pair { &vst3Files, "vst3" } })
    {
        for (const auto& path : *files)
        {
            auto* file = root.createNewChildElement ("File");
            file->setAttribute ("root", rootName);
            file->setAttribute ("path", path);
        }
    }

    // The program folder may have been swapped for a link since the operation began.
    const auto manifest = juce::File (options.appDir).getChildFile (product::manifestFile);
    // The guard has to live until the manifest is in place, because the clearing, writing and
    // placing below all go through the folder it holds.
    const FolderGuard guard (juce::File (options.appDir), manifest, FolderGuard::Root::ours);
    if (!guard.holds())
        return false;

    // Written and put in place through the held folder, as every file of the installation is.
    juce::MemoryOutputStream text;
    root.writeTo (text);
    const auto& folder = guard.folder();
    files::removeLeftOverScratch (folder, manifest.getFileName());
    const auto temporary = files::temporaryIn (folder, manifest.getFileName());
    // The stream reads the bytes of text without copying them, so text must stay alive and
    // unchanged until writeNewFile has returned.
    juce::MemoryInputStream in (text.getData(), text.getDataSize(), false);
    const auto written =
        files::writeNewFile (in, folder, temporary, static_cast<juce::int64> (text.getDataSize()));
    // The finished temporary file takes the manifest's name only after the whole text was written.
    // Any outcome of putInPlace other than newFile counts as a failure.
    return written.has_value() &&
           files::putInPlace (folder, manifest.getFileName(), *written) == files::Placed::newFile;
}

bool Engine::writeRegistry (const InstallOptions& options, juce::int64 sizeInBytes)
{
    const auto setupPath = joinPath (options.appDir, { product::setupFile });
    const auto productPath = productKey();
    const auto uninstall = uninstallKey();

    // Both paths in the commands are quoted because the setup's file name contains spaces;
    // unquoted, Windows could take the part before the first space as the program. Uninstalling
    // starts the setup copy with --uninstall, modifying starts it with no argument.
    const std::pair<juce::String, juce::String> texts[] {
        { productPath + "InstallDir", options.appDir },
        { productPath + "Vst3Dir", options.vst3Dir },
        { productPath + "Version", product::version },
        { uninstall + "DisplayName", product::name },
        { uninstall + "DisplayVersion", product::version },
        { uninstall + "Publisher", product::publisher },
        { uninstall + "InstallLocation", options.appDir },
        { uninstall + "DisplayIcon", setupPath },
        { uninstall + "UninstallString", quoted (setupPath) + " --uninstall" },
        { uninstall + "ModifyPath", quoted (setupPath) },
        { uninstall + "URLInfoAbout", product::webSite },
        { uninstall + "HelpLink", product::supportMail },
    };
    // NoModify 0 keeps the Modify entry and NoRepair 1 hides a separate Repair. Windows expects
    // EstimatedSize in kilobytes, so 5,000,000 bytes are recorded as 4882, the fraction being cut
    // off.
    const std::pair<juce::String, juce::uint32> numbers[] {
        { uninstall + "NoModify", 0 },
        { uninstall + "NoRepair", 1 },
        { uninstall + "EstimatedSize", static_cast<juce::uint32> (sizeInBytes / 1024) },
    };

    // Every value is tried, so one that fails does not keep the others from the records.
    auto written = true;

    // The call stands to the left of && on purpose: with written first, one failure would
    // short-circuit the remaining writes.
    for (const auto& [path, data] : texts)
        written = reg.setString (path, data) && written;

    for (const auto& [path, data] : numbers)
        written = reg.setDword (path, data) && written;

    return written;
}

void Engine::deleteRegistry()
{
    // The keys end in a backslash so that value names can be appended; here the key itself is
    // meant, so that last character is dropped.
    for (const auto& key : { productKey(), uninstallKey() })
        reg.deleteKey (key.dropLastCharacters (1));
}

void Engine::createShortcuts (const InstallOptions& options)
{
    // The old shortcuts go first, so an option that has been switched off leaves no link behind
    // from an earlier installation.
    removeShortcuts();

    auto program = fileInside (options.appDir, product::programFile);

    if (! program.existsAsFile())
        program = fileInside (options.appDir, product::nativeProgramFile);

    // A link to the program needs both the option and the file on disk, under the Windows name or
    // this system's own. Without it the Start Menu still gets the manual and setup links, but no
    // desktop link is made.
    const auto hasProgram = options.standalone && program != juce::File() && program.existsAsFile();
    const auto setupPath = joinPath (options.appDir, { product::setupFile });

    if (const auto startMenu = startMenuFolder(); options.startMenu && isFullPath (startMenu))
    {
        const juce::File folder (startMenu);
        folder.createDirectory();

        if (hasProgram)
            makeLink (folder.getChildFile (productLinkName()), program.getFullPathName(), product::name);

        if (const auto manuals = fileInside (options.appDir, "Manual"); manuals.isDirectory())
            for (const auto& manual : manuals.findChildFiles (juce::File::findFiles, false, "*.pdf"))
                makeLink (folder.getChildFile ("User Manual.lnk"), manual.getFullPathName(),
                          "ovrix Tessara user manual");

        if (setupPath.isNotEmpty())
            makeLink (folder.getChildFile ("Repair or Uninstall.lnk"), setupPath,
                      "Repair, reset, move or uninstall ovrix Tessara");
    }

    if (const auto desktop = desktopFolder(); options.desktop && hasProgram && isFullPath (desktop))
    {
        const juce::File folder (desktop);
        folder.createDirectory();
        makeLink (folder.getChildFile (productLinkName()), program.getFullPathName(), product::name);
    }
}

void Engine::removeShortcuts()
{
    // The Start Menu folder belongs to the product and goes as a whole. The desktop is shared with
    // everything else the users keep there, so only the one link file is deleted from it.
    if (const auto startMenu = startMenuFolder(); isFullPath (startMenu))
        deleteNamedFolder (juce::File (startMenu), product::name);

    if (const auto desktop = desktopFolder(); isFullPath (desktop))
        juce::File (desktop).getChildFile (productLinkName()).deleteFile();
}

juce::StringArray Engine::findOldBundles (const InstallOptions& options) const
{
    juce::StringArray bundles;

    // The default folder is searched too, since an old bundle may still lie there after another
    // folder was chosen. When both are the same, the comparison without regard to case keeps the
    // bundle from being listed twice.
    for (const auto& vst3Dir : { options.vst3Dir, defaultOptions().vst3Dir })
    {
        const auto bundle = fileInside (vst3Dir, product::oldBundleFolder);

        if (bundle.isDirectory() && ! bundles.contains (bundle.getFullPathName(), true))
            bundles.add (bundle.getFullPathName());
    }

    return bundles;
}

bool Engine::isProgramFile (const juce::String& relative)
{
    return relative == product::programFile || relative == product::nativeProgramFile;
}

juce::int64 Engine::payloadUnpackedSize() const
{
    const void* data = nullptr;
    size_t size = 0;

    if (payload == nullptr || ! payload->getBytes (data, size) || data == nullptr || size == 0)
        return 0;

    // The stream reads the payload's own memory without a copy, and the ZIP reader only refers to
    // the stream, so the stream has to be declared first and outlive it. Two entries of 3,000 and
    // 500 bytes unpacked give 3,500, whatever their compressed sizes are.
    juce::MemoryInputStream stream (data, size, false);
    juce::ZipFile zip (stream);
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        total += zip.getEntry (i)->uncompressedSize;

    return total;
}

bool Engine::markBundleIcon (const juce::String& vst3Dir, const juce::StringArray& vst3Files)
{
    // A bundle that does not list the settings file has nothing to mark, which is a success. The
    // same holds below when the file is listed but not on disk; only a path that fileInside does
    // not accept, a guard that does not hold or a failed marking gives false.
    if (!std::any_of (vst3Files.begin(), vst3Files.end(),
                      [] (const auto& path) { return samePath (path, product::bundleFolderSettings); }))
        return true;

    const auto settings = fileInside (vst3Dir, product::bundleFolderSettings);

    if (settings == juce::File())
        return false;

    if (!settings.existsAsFile())
        return true;

    // The mark goes on the bundle folder, not on the settings file, so the guard holds the folder
    // around the bundle and both are then addressed by name.
    const auto bundle = settings.getParentDirectory();
    const FolderGuard guard (juce::File (vst3Dir), bundle);
    return guard.holds() &&
           files::markFolderIcon (guard.folder(), bundle.getFileName(), settings.getFileName());
}

bool Engine::isInUse (const juce::String& appDir, const juce::String& vst3Dir) const
{
    // The Windows names and this system's own are both tried, as a payload may carry either. On
    // Windows the two are equal and the second look repeats the first. One locked file is enough
    // to answer true.
    for (const auto* module : { product::moduleInBundle, product::nativeModuleInBundle })
        if (isFileLocked (fileInside (vst3Dir, module)))
            return true;

    for (const auto* program : { product::programFile, product::nativeProgramFile })
        if (isFileLocked (fileInside (appDir, program)))
            return true;

    return false;
}

juce::String Engine::install (const InstallOptions& options, const InstallState& state, const ProgressCallback& progress)
{
    // The operation object is a temporary that is gone at the end of this statement, so whatever
    // it held is released before the leftovers are cleared. The clearing runs after a failure as
    // well as after a success; the two operations below follow the same order.
    const auto error = PayloadInstall (*this, *payload, setupProgram, options, state, progress).run();
    files::removeLeftBehind();
    return error;
}

juce::String Engine::move (const InstallState& state, const InstallOptions& options, const ProgressCallback& progress)
{
    const auto error = InstallMove (*this, state, options, progress).run();
    files::removeLeftBehind();
    return error;
}

juce::String Engine::uninstall (const InstallState& state, bool withUserData, const ProgressCallback& progress)
{
    const auto error = Uninstall (*this, setupProgram, state, withUserData, progress).run();
    files::removeLeftBehind();
    return error;
}

// Clears what the standalone program keeps between runs: its audio device, never the session
// kept in the same file. A deletion that fails is reported with what is left, instead of a
// success that did not happen.
juce::String Engine::reset (bool audioSettings, bool controllerProfiles)
{
    // The refusal comes before everything else, so a handed folder that may not be cleared stays
    // untouched even when both parts were asked for.
    if (const auto refusal = handedUserDataRefusal(); refusal.isNotEmpty())
        return refusal;

    const auto folder = userDataFolder();

    if (! isFullPath (folder))
        return "Windows did not name the folder of your settings, so nothing was reset.";

    // The two parts run independently: a failure with the audio settings is noted and the profiles
    // are still handled. Finished sentences collect in errors and paths still on disk in
    // remaining, and with both empty the joined text is the empty text that means success.
    juce::StringArray errors, remaining;

    if (audioSettings)
    {
        const auto settings = juce::File (folder).getChildFile (product::settingsFile);

        if (const auto left = removeAudioDeviceSettings (juce::File (folder), settings); left.isNotEmpty())
        {
            errors.add (left);
            actionLog.add ("could not remove the standalone audio settings");
        }
        else
        {
            actionLog.add ("removed the standalone audio settings");
        }
    }

    if (controllerProfiles)
    {
        const juce::File data (folder);
        const auto profiles = data.getChildFile (product::profilesFolder);
        auto removed = true, made = true;

        // The empty profiles folder comes back made as no link at any level, the settings
        // folder included: one put in its place is refused, and nothing is made through it.
        const auto makeProfilesFolder = [&] { return makeFolderTree (data.getParentDirectory(), profiles); };

        // A folder that is not there holds no profiles, and nothing is deleted: a link put in
        // its place after this look carries no removal into the folder it points at.
        const auto there = data.exists() || data.isSymbolicLink();

        if (there)
        {
            // The folder is the program's own: held as no link while the profiles go and come
            // back, not only when it was checked, and opened as no link by the removal itself.
            const FolderGuard guard (data, profiles, FolderGuard::Root::ours);
            // The guard is asked before the deletion, so nothing is removed through a folder that
            // could not be held.
            removed = guard.holds() &&
                      deleteNamedFolder (profiles, product::profilesFolder, FolderGuard::Root::ours);
            // The empty folder is made only after a complete removal, and the guard is asked again
            // because the deletion lies in between. After a failed removal made is false too, but
            // removed is tested first below, so only the removal is reported.
            made = removed && guard.holds() && makeProfilesFolder();
        }
        else
        {
            // The installer's seam, at the moment after the look at which a user who may write
            // beside the folder could put a link in its place.
            files::beforeChange (data);

            // A folder handed over that is not there holds nothing of the user's, and is not
            // made by an administrator's process; the setup's own gets its empty profiles
            // folder, as after any reset.
            if (!handedUserData.has_value())
                made = makeProfilesFolder();
        }

        if (!removed)
        {
            // Removal can fail without a file left to name, for example when the guard did not
            // hold; the profiles folder itself is then named, so the user still learns what
            // remains.
            const auto left = filesLeftIn (profiles);
            remaining.addArray (left.isEmpty() ? juce::StringArray (profiles.getFullPathName()) : left);
            actionLog.add ("could not remove the saved controller profiles");
        }
        else if (!made)
        {
            // Whatever profiles there were are gone all the same: only their empty folder is
            // missing.
            const auto path = profiles.getFullPathName();

            if (there)
            {
                // Two facts are logged in this case, the successful removal here and the missing
                // folder further down, so the log does not suggest that the profiles are still
                // there.
                errors.add ("Removed the saved controller profiles, but could not make their empty folder " +
                            path + ".");
                actionLog.add ("removed the saved controller profiles");
            }
            else
            {
                errors.add ("Could not make the empty folder " + path + " for the controller profiles.");
            }

            actionLog.add ("could not make the empty profiles folder");
        }
        else
        {
            actionLog.add ("removed the saved controller profiles");
        }
    }

    // The leftover paths are put into one sentence at the end, after the messages of both parts.
    if (!remaining.isEmpty())
        errors.add (couldNotRemove (remaining));

    files::removeLeftBehind();
    return errors.joinIntoString (" ");
}

} // namespace ovrix::setup
