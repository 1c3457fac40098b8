#pragma once

#include <juce_core/juce_core.h>

// The setup program's command line: options are whole items, matched byte for byte; an
// option's value is the item after its first occurrence.

namespace ovrix::setup
{

/** The item after the first item equal to the option; empty when there is none. */
juce::String argumentAfter (const juce::StringArray& arguments, const juce::String& option);

/** True when any item equals the flag. */
bool hasFlag (const juce::StringArray& arguments, const juce::String& flag);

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
