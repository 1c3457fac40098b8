#pragma once

#include "CommandLine.h"
#include "SetupSystem.h"
#include "setup/Engine.h"

#include <functional>
#include <memory>

namespace ovrix::setup
{

namespace exitCode
{
inline constexpr int success = 0;
/** A silent operation failed (an unknown operation included). */
inline constexpr int failed = 1;
/** Administrator rights were refused, or the elevated copy could not be started. */
inline constexpr int noRights = 2;
} // namespace exitCode

/** How the start-up ended: the program quits with an exit code, or opens its window. */
struct StartupOutcome
{
    bool openWindow = false;
    /** The window opens on the uninstall entry's page. */
    bool uninstallPage = false;
    int exitCode = exitCode::success;
};

/** The setup program's start-up, in the application's order: the command line, read once,
    the engine (in test mode below an absolute `--test-root`, acting on the user-data folder
    that `--user-data-folder` names), snapshot mode, the refusal of a user-data folder the
    engine will not clear by a silent operation that would clear it (exit code 1 before
    anything is touched: the silent log names the folder and says why; any other operation
    goes on, leaves the folder alone and logs that), administrator rights (the
    elevated copy is handed this user's data folder), relocation out of the installed program
    folder, deletion of a relocated copy, then silent mode or the window. Everything it asks
    of the system goes through the system layer. */
class SetupStartup
{
public:
    using EngineFactory = std::function<std::unique_ptr<Engine> (const juce::String& testRoot)>;

    SetupStartup (SetupSystem& system, EngineFactory makeEngine);

    StartupOutcome run (const juce::StringArray& arguments);

    /** The engine made by run, for the window. */
    std::unique_ptr<Engine> engine;

    /** The folder the relocated copies go below: the test root's "Temp" in test mode, else
        the user's temporary folder. */
    juce::File relocationBase() const;

    /** The name of a relocated copy, in a folder of its own below the relocation base. */
    static constexpr const char* relocatedName = "ovrix Tessara Setup (running).exe";
    static constexpr const char* relocationFolderPrefix = "ovrix Tessara Setup-";

private:
    bool relocate (const SetupCommandLine& line);
    bool isRelocatedCopy (const juce::File& program) const;
    int runSilently (const SetupCommandLine& line, const InstallState& state);
    StartupOutcome refuse (const SetupCommandLine& line, const juce::String& refusal);

    SetupSystem& system;
    EngineFactory makeEngine;
};

/** Draws one page of a fresh window, with demo data where the page needs an installation,
    into a PNG file; nothing is reported when the file cannot be written. */
void renderSnapshot (Engine& engine, SetupSystem& system, const juce::String& pageName, const juce::File& png);

} // namespace ovrix::setup
