#include "SetupStartup.h"

#include "CommandLine.h"
#include "HeldCopy.h"
#include "SetupComponent.h"
#include "SilentLog.h"
#include "setup/SafePaths.h"
#include "setup/system/FolderGuard.h"

namespace ovrix::setup
{

SetupStartup::SetupStartup (SetupSystem& s, EngineFactory factory) : system (s), makeEngine (std::move (factory)) {}

juce::File SetupStartup::relocationBase() const
{
    if (engine != nullptr && engine->isTestMode())
        return juce::File (engine->testRoot).getChildFile ("Temp");

    return system.temporaryFolder();
}

StartupOutcome SetupStartup::run (const juce::StringArray& arguments)
{
    const auto line = readCommandLine (arguments);
    engine = makeEngine (line.testRoot);

    if (line.userDataFolder.has_value())
        engine->useUserDataFolder (*line.userDataFolder);

    if (line.snapshot)
    {
        renderSnapshot (*engine, system, line.page, line.snapshotFile);
        return {};
    }

    // Only the operations that clear user data refuse a handed folder they may not clear;
    // every other one leaves it alone (runSilently logs that), and in the window the reset and
    // the uninstall with the settings refuse it when they are chosen.
    if (line.clearsUserData())
    {
        if (line.refusal.isNotEmpty())
            return refuse (line, line.refusal);

        if (const auto refusal = engine->handedUserDataRefusal(); refusal.isNotEmpty())
            return refuse (line, refusal);
    }

    if (! engine->isTestMode() && ! system.isElevated())
    {
        // The elevated copy does the work: its exit code is this run's. It may run as another
        // account (a standard user elevates with an administrator's name and password), whose
        // own folders are not the user's: it is handed this user's data folder, first, so that
        // one counts whatever the arguments hold.
        juce::StringArray handed{userDataFolderOption, engine->userDataFolder()};
        handed.addArray (line.items);
        const auto outcome = system.runElevatedAndWait (system.runningProgram(), joinArguments (handed, {}));

        if (outcome.kind == SetupSystem::Outcome::Kind::finished)
            return { false, false, outcome.exitCode };

        system.showWarning ("ovrix Tessara Setup", "Administrator rights are needed to install ovrix Tessara.");
        return { false, false, exitCode::noRights };
    }

    const auto state = engine->readInstalled();
    const auto program = system.runningProgram();

    if (state.installed && samePath (program.getParentDirectory().getFullPathName(), state.appDir) &&
        !line.fromTemp && relocate (line))
        return {};

    // Only a copy the relocation made goes at the next restart: --from-temp alone must not
    // make the program delete whatever file it was started from.
    if (line.fromTemp && isRelocatedCopy (program))
    {
        system.deleteAtRestart (program);
        system.deleteAtRestart (program.getParentDirectory());
    }

    if (line.silent)
        return {false, false, runSilently (line, state)};

    return {true, line.uninstallPage, exitCode::success};
}

// Only a silent operation is refused here, and nothing has been touched yet: its log says why.
StartupOutcome SetupStartup::refuse (const SetupCommandLine& line, const juce::String& refusal)
{
    if (line.log.has_value())
        writeSilentLog (*line.log, silentLogText (refusal, engine->actionLog));

    return {false, false, exitCode::failed};
}

// The copy lies in a folder this process made closed to other processes of the user and
// holds open against renaming, and is itself held against changes while it is compared
// with this program and started: nothing can swap it for another program meanwhile.
bool SetupStartup::relocate (const SetupCommandLine& line)
{
    const auto base = relocationBase();

    if (! base.createDirectory())
        return false;

    const auto folder = base.getChildFile (relocationFolderPrefix
                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));

    if (! system.createPrivateFolder (folder))
        return false;

    const auto copy = folder.getChildFile (relocatedName);
    const auto program = system.runningProgram();
    auto started = false;

    {
        const FolderGuard guard (folder, copy);

        if (guard.holds() && system.copyFile (program, copy))
        {
            const HeldCopy held (copy);

            if (held.matches (program))
                started = system.start (copy, joinArguments (line.items, "--from-temp"));
        }
    }

    if (! started)
    {
        copy.deleteFile();
        folder.deleteFile();
    }

    return started;
}

bool SetupStartup::isRelocatedCopy (const juce::File& program) const
{
    const auto folder = program.getParentDirectory();
    return program.getFileName() == relocatedName && folder.getFileName().startsWith (relocationFolderPrefix)
           && samePath (folder.getParentDirectory().getFullPathName(), relocationBase().getFullPathName());
}

int SetupStartup::runSilently (const SetupCommandLine& line, const InstallState& state)
{
    auto options = state.installed ? state.options() : engine->defaultOptions();

    if (line.appDir.isNotEmpty())
        options.appDir = line.appDir;

    if (line.vst3Dir.isNotEmpty())
        options.vst3Dir = line.vst3Dir;

    if (line.noStandalone)
        options.standalone = false;

    if (line.desktop)
        options.desktop = true;

    juce::String error;
    const auto& operation = line.operation;

    if (!line.clearsUserData())
        if (const auto leftAlone = engine->handedUserDataLeftAlone(); leftAlone.isNotEmpty())
            engine->actionLog.add (leftAlone);

    if (operation == "install" || operation == "repair")
        error = engine->install (options, state, nullptr);
    else if (operation == "move")
        error = engine->move (state, options, nullptr);
    else if (operation == "reset")
        error = engine->reset (true, true);
    else if (operation == "uninstall")
        error = engine->uninstall (state, line.userData, nullptr);
    else
        error = "unknown operation '" + operation + "'";

    if (line.log.has_value())
        writeSilentLog (*line.log, silentLogText (error, engine->actionLog));

    return error.isEmpty() ? exitCode::success : exitCode::failed;
}

void renderSnapshot (Engine& engine, SetupSystem& system, const juce::String& pageName, const juce::File& png)
{
    SetupComponent component (engine, system, [] {});
    component.setVisible (true);
    component.showPageByName (pageName);
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    png.deleteFile();
    juce::FileOutputStream out (png, 16384);

    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace ovrix::setup
