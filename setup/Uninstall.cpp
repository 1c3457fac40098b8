/*
 * Removes an installation in one pass: run makes the checks that can refuse, then deletes the
 * listed files, the records and, when asked, the user data. removeFiles sorts the failures into
 * two lists: kept decides what the records go on describing, remaining what the user is told.
 */
#include "Uninstall.h"

#include "SafePaths.h"

namespace ovrix::setup
{

// The engine, the state and the callback are held by reference and must outlive this object; the
// program's path is copied.
Uninstall::Uninstall (Engine& e, const juce::File& program, const InstallState& s, bool userData,
                      const ProgressCallback& callback)
    : engine (e), setupProgram (program), state (s), withUserData (userData), progress (callback)
{
}

juce::String Uninstall::run()
{
    if (! state.installed)
        return "ovrix Tessara is not installed.";

    if (engine.isInUse (state.appDir, state.vst3Dir))
        return "ovrix Tessara is in use. Close your DAW and the standalone app, then try again.";

    // Asked before the first deletion, so a refusal leaves the installation whole.
    if (withUserData)
        if (const auto refusal = engine.handedUserDataRefusal(); refusal.isNotEmpty())
            return refusal;

    total = juce::jmax (1, state.vst3Files.size() + state.appFiles.size());
    juce::StringArray keptApp, keptVst3;

    // The stop folder is the bundle, so the shared plug-in folder around it is never pruned.
    removeFiles (state.vst3Files, state.vst3Dir, juce::File (state.vst3Dir).getChildFile (product::bundleFolder), keptVst3);
    removeFiles (state.appFiles, state.appDir, juce::File (state.appDir), keptApp);

    // Comes after both lists, because only then is it known which files the manifest must still
    // name.
    if (const auto manifest = fileInside (state.appDir, product::manifestFile); manifest != juce::File())
    {
        if (keptApp.isEmpty() && keptVst3.isEmpty())
            deleteInside (state.appDir, product::manifestFile, juce::File (state.appDir));
        else
            Engine::writeManifest (state.options(), keptApp, keptVst3);
    }

    removeEmptyProgramFolder (state.appDir, product::makerFolder);
    engine.removeShortcuts();

    // Only listed files that stayed hold the registry entries back; user data that cannot be
    // deleted does not.
    if (keptApp.isEmpty() && keptVst3.isEmpty())
        engine.deleteRegistry();

    if (withUserData)
        removeUserData();

    engine.actionLog.add ("uninstalled " + state.version);

    if (! remaining.isEmpty())
    {
        for (const auto& path : remaining)
            engine.actionLog.add ("could not remove " + path);

        return couldNotRemove (remaining);
    }

    if (progress)
        progress (1.0f, "done");

    return {};
}

void Uninstall::removeFiles (const juce::StringArray& paths, const juce::String& folder, const juce::File& stopFolder,
                             juce::StringArray& kept)
{
    for (const auto& path : paths)
    {
        // The counter runs on across both calls: with two plug-in files and three program files,
        // the first program file reports 3/5.
        if (progress)
            progress (static_cast<float> (++counter) / static_cast<float> (total), path);

        const auto result = deleteInside (folder, path, stopFolder);

        // An unsafe path is logged but not kept, so a rewritten manifest no longer lists it.
        if (result == Removal::unsafe)
            engine.actionLog.add ("skipped the unsafe path " + path);

        // The running setup cannot delete itself; it was relocated before when it could be.
        if (result == Removal::remains && ! samePath (fileInside (folder, path).getFullPathName(),
                                                      setupProgram.getFullPathName()))
        {
            kept.add (path);
            remaining.add (fileInside (folder, path).getFullPathName());
        }
    }
}

void Uninstall::removeUserData()
{
    const auto folder = engine.userDataFolder();

    if (! isFullPath (folder))
    {
        remaining.add ("the user data (Windows did not name its folder)");
        return;
    }

    // When the deletion fails, the user is told the files still there, or the folder itself if it
    // holds none.
    if (! deleteNamedFolder (juce::File (folder), product::name))
        remaining.addArray (filesLeftIn (juce::File (folder)));
}

} // namespace ovrix::setup
