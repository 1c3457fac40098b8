#include "InstallMove.h"

#include "SafePaths.h"
#include "system/FileCalls.h"
#include "system/FolderGuard.h"
#include "system/FolderTree.h"

namespace ovrix::setup
{

InstallMove::InstallMove (Engine& e, const InstallState& s, const InstallOptions& o, const ProgressCallback& callback)
    : engine (e), state (s), options (o), progress (callback)
{
}

juce::String InstallMove::run()
{
    if (! state.installed)
        return "ovrix Tessara is not installed.";

    if (engine.isInUse (state.appDir, state.vst3Dir))
        return "ovrix Tessara is in use. Close your DAW and the standalone app, then try again.";

    if (! isFullPath (options.appDir) || ! isFullPath (options.vst3Dir) || ! isFullPath (state.appDir)
        || ! isFullPath (state.vst3Dir))
        return "Choose complete folder paths for the program and the VST3 plug-in.";

    appFiles = safePaths (state.appFiles, {});
    vst3Files = safePaths (state.vst3Files, product::bundleFolder);
    auto appList = appFiles;

    if (! appList.contains (product::manifestFile))
        appList.add (product::manifestFile);

    const std::array<FolderMove, 2> moves { FolderMove { state.appDir, options.appDir, appList },
                                            FolderMove { state.vst3Dir, options.vst3Dir, vst3Files } };
    total = juce::jmax (1, appList.size() + vst3Files.size());

    for (const auto& move : moves)
        if (! samePath (move.source, move.destination))
            if (auto error = copyFolder (move); error.isNotEmpty())
                return error;

    // A bundle folder made anew here lacks the mark that shows its icon.
    if (!Engine::markBundleIcon (options.vst3Dir, vst3Files))
        engine.actionLog.add ("could not mark the bundle folder for its icon");

    InstallOptions moved = options;
    moved.standalone = state.standalone;
    moved.startMenu = state.startMenu;
    moved.desktop = state.desktop;

    // The records name the new folders before the old files go: a failure here leaves the
    // old installation whole, and a later uninstall still finds every file. A registry that
    // still named the old folders after they were emptied would hide the moved files from it.
    if (! Engine::writeManifest (moved, appFiles, vst3Files))
        return "Could not write the manifest in " + options.appDir + ".";

    if (! engine.writeRegistry (moved, installedSize (moved)))
        return "Could not write the registry records of ovrix Tessara. Nothing was removed.";

    for (const auto& move : moves)
        if (! samePath (move.source, move.destination))
            deleteFolder (move);

    if (! samePath (options.appDir, state.appDir))
        removeEmptyProgramFolder (state.appDir, product::makerFolder);

    engine.createShortcuts (moved);

    if (progress)
        progress (1.0f, "done");

    return {};
}

// Paths from install.xml that could leave their folder are neither moved nor recorded again.
// The VST3 folder is shared with other makers' plug-ins: there only paths inside our own
// bundle are ours.
juce::StringArray InstallMove::safePaths (const juce::StringArray& paths, const juce::String& insideFolder)
{
    juce::StringArray safe;

    for (const auto& path : paths)
    {
        if (insideFolder.isEmpty() ? isSafeRelativePath (path) : isSafePathInsideFolder (path, insideFolder))
            safe.add (path);
        else
            engine.actionLog.add ("skipped the unsafe path " + path);
    }

    return safe;
}

juce::String InstallMove::copyFolder (const FolderMove& move)
{
    if (samePath (move.source, state.appDir) && isSameOrInside (move.destination, move.source))
        return "The new program folder cannot be inside the current one.";

    if (const juce::File destination (move.destination);
        ! destination.createDirectory().wasOk() || ! destination.isDirectory())
        return "Cannot create the folder " + move.destination + ".";

    for (const auto& relative : move.files)
    {
        if (progress)
            progress (static_cast<float> (++counter) * 0.9f / static_cast<float> (total), relative);

        const auto source = fileInside (move.source, relative);
        const auto destination = fileInside (move.destination, relative);

        if (! source.existsAsFile())
            continue;

        const auto failed = "Could not copy " + source.getFullPathName() + " to "
                            + (destination != juce::File() ? destination.getFullPathName()
                                                           : move.destination + juce::File::getSeparatorString() + relative)
                            + ". Nothing was removed.";

        if (destination == juce::File())
            return failed;

        // The folders on the way are made through the folders above them, as themselves.
        makeFolderTree (juce::File (move.destination), destination.getParentDirectory());

        // Both ends stay guarded from the check to the copy, so neither can be swapped for a
        // link that would read or write elsewhere.
        const auto rootKind = samePath (move.source, state.appDir) ? FolderGuard::Root::ours : FolderGuard::Root::mayBeALink;
        const FolderGuard sourceGuard (juce::File (move.source), source, rootKind);
        const FolderGuard destinationGuard (juce::File (move.destination), destination, rootKind);

        if (! samePath (source.getFullPathName(), destination.getFullPathName()))
        {
            files::beforeChange (destination);

            if (! sourceGuard.holds() || ! destinationGuard.holds() || ! source.existsAsFile())
                return failed;

            // Both files are reached through their held folders: the source opened as itself.
            auto in = sourceGuard.folder().openFile (source.getFileName());

            if (!in.isOpen())
                return failed;

            const auto placed = files::copyOver (in, destinationGuard.folder(), destination.getFileName());

            // A file that stood at the destination may be gone, the copy kept beside it; the
            // installation it came from is whole all the same.
            if (placed == files::Placed::setAside)
                return "Could not copy " + source.getFullPathName() + " to " + destination.getFullPathName() + ": "
                       + files::setAsideWords (placed) + ". Nothing else was removed.";

            if (placed != files::Placed::newFile)
                return failed;
        }

        if (const auto time = files::modificationTime (source); time != 0 && destinationGuard.holds())
            files::setModificationTime (destinationGuard.folder(), destination.getFileName(), time);
    }

    return {};
}

void InstallMove::deleteFolder (const FolderMove& move)
{
    const auto stop = samePath (move.source, state.vst3Dir)
                          ? juce::File (move.source).getChildFile (product::bundleFolder)
                          : juce::File (move.source);

    for (const auto& relative : move.files)
        if (deleteInside (move.source, relative, stop) == Removal::remains)
            engine.actionLog.add ("could not remove " + juce::File (move.source).getChildFile (relative).getFullPathName());

    engine.actionLog.add ("moved " + move.source + " -> " + move.destination);
}

juce::int64 InstallMove::installedSize (const InstallOptions& moved) const
{
    juce::int64 size = 0;

    for (const auto& [paths, folder] : { std::pair { &appFiles, moved.appDir }, std::pair { &vst3Files, moved.vst3Dir } })
        for (const auto& path : *paths)
            size += juce::jmax<juce::int64> (0, fileInside (folder, path).getSize());

    return size;
}

} // namespace ovrix::setup
