#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// What the setup program asks of the operating system beyond the engine's file, registry
// and shortcut work: its rights, starting programs, the temporary folder, deletion at the
// next restart, a warning box and opening a document for the user. The Windows build makes
// the real calls. Elsewhere the program installs into the user's own folders and needs no
// other rights, so the substitutes say so; tests replace the whole layer to drive the
// Windows roads on every system.

namespace ovrix::setup
{

class SetupSystem
{
public:
    virtual ~SetupSystem() = default;

    /** The program's arguments without the program path. Windows: CommandLineToArgvW of
        GetCommandLineW; elsewhere the arguments the program was started with. */
    virtual juce::StringArray commandLineArguments() = 0;

    /** True when this process already has the rights an installation needs. Windows: the
        token's TokenElevation; elsewhere always (the user's own folders need no more). */
    virtual bool isElevated() = 0;

    /** How a start with other rights went. */
    struct Outcome
    {
        enum class Kind
        {
            finished, // it ran and ended with exitCode
            declined, // the user refused the rights
            failed,   // it could not be started
        };

        Kind kind = Kind::failed;
        int exitCode = 0;
    };

    /** Starts the program with administrator rights and waits for it to end. Windows:
        ShellExecuteExW with the verb "runas". Elsewhere the program is started with the
        same rights. */
    virtual Outcome runElevatedAndWait (const juce::File& program, const juce::String& parameters) = 0;

    /** Starts the program with this process's rights, without waiting. */
    virtual bool start (const juce::File& program, const juce::String& parameters) = 0;

    /** Copies a file over an absent destination; false when any byte could not be written. */
    virtual bool copyFile (const juce::File& source, const juce::File& destination) = 0;

    /** The running executable. */
    virtual juce::File runningProgram() = 0;

    /** The user's temporary folder (Windows: GetTempPathW). */
    virtual juce::File temporaryFolder() = 0;

    /** Makes a folder that only this process's user can enter, closed in the call that
        creates it; false for a name that already exists. */
    virtual bool createPrivateFolder (const juce::File& folder) = 0;

    /** Deletes the file (or empty folder) at the next restart (Windows: MoveFileExW with
        MOVEFILE_DELAY_UNTIL_REBOOT). Elsewhere, where a running program's file may be deleted,
        when the layer goes at the end of the run. */
    virtual bool deleteAtRestart (const juce::File& file) = 0;

    /** A warning with one OK button; returns once it is closed. */
    virtual void showWarning (const juce::String& title, const juce::String& text) = 0;

    /** Opens a document with the user's default application, with the user's own rights
        even when this process is elevated; false when that cannot be done, and then nothing
        is started. */
    virtual bool openForUser (const juce::File& document) = 0;

    /** The layer of the system this program runs on. */
    static std::unique_ptr<SetupSystem> native();
};

} // namespace ovrix::setup
