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
    const auto rootValue = argumentAfter (arguments, "--test-root");
    auto testRoot = isAbsoluteRoot (rootValue) ? rootValue : juce::String();

    if (juce::File::isAbsolutePath (testRoot))
        testRoot = juce::File (testRoot).getFullPathName();

    engine = makeEngine (testRoot);

    if (hasFlag (arguments, userDataFolderOption))
        engine->useUserDataFolder (argumentAfter (arguments, userDataFolderOption));

    if (hasFlag (arguments, "--snapshot"))
    {
        renderSnapshot (*engine, system, argumentAfter (arguments, "--page"),
                        juce::File::getCurrentWorkingDirectory().getChildFile (argumentAfter (arguments, "--snapshot")));
        return {};
    }

    if (! engine->isTestMode() && ! system.isElevated())
    {
        // The elevated copy does the work: its exit code is this run's. It may run as another
        // account (a standard user elevates with an administrator's name and password), whose
        // own folders are not the user's: it is handed this user's data folder, first, so that
        // one counts whatever the arguments hold.
        juce::StringArray handed{userDataFolderOption, engine->userDataFolder()};
        handed.addArray (arguments);
        const auto outcome = system.runElevatedAndWait (system.runningProgram(), joinArguments (handed, {}));

        if (outcome.kind == SetupSystem::Outcome::Kind::finished)
            return { false, false, outcome.exitCode };

        system.showWarning ("ovrix Tessara Setup", "Administrator rights are needed to install ovrix Tessara.");
        return { false, false, exitCode::noRights };
    }

    const auto state = engine->readInstalled();
    const auto program = system.runningProgram();

    if (state.installed && samePath (program.getParentDirectory().getFullPathName(), state.appDir)
        && ! hasFlag (arguments, "--from-temp") && relocate (arguments))
        return {};

    // Only a copy the relocation made goes at the next restart: --from-temp alone must not
    // make the program delete whatever file it was started from.
    if (hasFlag (arguments, "--from-temp") && isRelocatedCopy (program))
    {
        system.deleteAtRestart (program);
        system.deleteAtRestart (program.getParentDirectory());
    }

    if (hasFlag (arguments, "--silent"))
        return { false, false, runSilently (arguments, state) };

    return { true, hasFlag (arguments, "--uninstall"), exitCode::success };
}

// The copy lies in a folder this process made closed to other processes of the user and
// holds open against renaming, and is itself held against changes while it is compared
// with this program and started: nothing can swap it for another program meanwhile.
bool SetupStartup::relocate (const juce::StringArray& arguments)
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
                started = system.start (copy, joinArguments (arguments, "--from-temp"));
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

int SetupStartup::runSilently (const juce::StringArray& arguments, const InstallState& state)
{
    const auto operation = argumentAfter (arguments, "--silent");
    auto options = state.installed ? state.options() : engine->defaultOptions();

    if (const auto appDir = folderArgument (argumentAfter (arguments, "--appdir")); appDir.isNotEmpty())
        options.appDir = appDir;

    if (const auto vst3Dir = folderArgument (argumentAfter (arguments, "--vst3dir")); vst3Dir.isNotEmpty())
        options.vst3Dir = vst3Dir;

    if (hasFlag (arguments, "--no-standalone"))
        options.standalone = false;

    if (hasFlag (arguments, "--desktop"))
        options.desktop = true;

    juce::String error;

    if (operation == "install" || operation == "repair")
        error = engine->install (options, state, nullptr);
    else if (operation == "move")
        error = engine->move (state, options, nullptr);
    else if (operation == "reset")
        error = engine->reset (true, true);
    else if (operation == "uninstall")
        error = engine->uninstall (state, hasFlag (arguments, "--user-data"), nullptr);
    else
        error = "unknown operation '" + operation + "'";

    if (const auto log = argumentAfter (arguments, "--log"); log.isNotEmpty())
        writeSilentLog (juce::File::getCurrentWorkingDirectory().getChildFile (log),
                        silentLogText (error, engine->actionLog));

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
