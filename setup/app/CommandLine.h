#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The setup program's command line: options are whole items, matched byte for byte; an
// option's value is the item after its first occurrence (empty when it is the last item),
// and a flag counts wherever it stands, also as another option's value.

namespace ovrix::setup
{

/** The command line, read once: each option's value as the start-up uses it, checked as it is
    read, so no later step reads the raw items again. */
struct SetupCommandLine
{
    /** The items as given, to hand on to another copy of the program. */
    juce::StringArray items;

    /** --test-root as a full path when its value is absolute (isAbsoluteRoot), else empty:
        normal mode. */
    juce::String testRoot;

    /** --snapshot: the PNG file (from the working folder) and the page (--page). */
    bool snapshot = false;
    juce::File snapshotFile;
    juce::String page;

    /** --silent and its operation, unchecked: an unknown one fails as that operation. */
    bool silent = false;
    juce::String operation;

    /** --appdir and --vst3dir as full paths (folderArgument), empty when not given. */
    juce::String appDir, vst3Dir;
    bool noStandalone = false, desktop = false;
    /** --user-data: uninstall removes the user-data folder too. */
    bool userData = false;
    /** --log: the silent log file (from the working folder), or none. */
    std::optional<juce::File> log;

    /** --uninstall: the window opens on the uninstall entry's page. */
    bool uninstallPage = false;
    /** --from-temp: this is a relocated copy. */
    bool fromTemp = false;

    /** --user-data-folder's value, when the option is there. */
    std::optional<juce::String> userDataFolder;

    /** The sentence that refuses a user-data folder that can be no such folder at all, or
        empty; it stops only an operation that clears user data (clearsUserData). */
    juce::String refusal;

    /** True for the silent operations that clear user data: "reset", and "uninstall" with
        --user-data. Only they refuse a handed user-data folder that may not be cleared. */
    bool clearsUserData() const;
};

/** Reads the items once into the value the start-up acts on. */
SetupCommandLine readCommandLine (const juce::StringArray& items);

/** The option that names the user-data folder reset and uninstall act on (the unelevated
    copy hands its own to the elevated one; Engine::useUserDataFolder). */
inline constexpr const char* userDataFolderOption = "--user-data-folder";

/** The items joined into one command-line text that Windows splits back into the very same
    items (CommandLineToArgvW's rules): an item that is empty or holds a blank, a tab or a
    double quote is wrapped in double quotes, its quotes escaped with a backslash and the
    backslashes before a quote or before the closing quote doubled. The extra item, when not
    empty, comes last. */
juce::String joinArguments (const juce::StringArray& arguments, const juce::String& extra);

/** Splits a command-line text of arguments (no program path first) by CommandLineToArgvW's
    rules: 2n backslashes before a quote give n and the quote opens or closes a quoted part;
    2n + 1 give n and a literal quote; backslashes elsewhere are literal; inside a quoted part
    two quotes give one literal quote. */
juce::StringArray splitWindowsArguments (const juce::String& text);

/** True for a `--test-root` value that is an absolute path: it begins with a backslash or its
    second character is a colon; outside Windows also a path from "/". */
bool isAbsoluteRoot (const juce::String& value);

/** A folder named on the command line as a full path: on Windows forward slashes become
    backslashes; trailing separators are dropped; a relative path is taken from the current
    working folder. Empty stays empty. */
juce::String folderArgument (const juce::String& value);

} // namespace ovrix::setup
