/*
 * Turns the raw items into the one value the start-up acts on, and converts argument lists to and
 * from Windows command-line text. readCommandLine walks the items once, passing folder values
 * through folderArgument and the test root through isAbsoluteRoot. joinArguments and
 * splitWindowsArguments are inverses: what the first quotes, the second must give back item for
 * item, so a change to one side's rules needs the same change on the other.
 */
#include "CommandLine.h"

#include "setup/HandedUserData.h"

#include <set>

namespace ovrix::setup
{

// The walk does not step over an option's value, so "--page --silent" stores "--silent" as the
// page and also turns silent mode on. Unknown options are passed over without an error.
SetupCommandLine readCommandLine (const juce::StringArray& items)
{
    SetupCommandLine line;
    line.items = items;
    std::set<juce::String> seen;

    for (int i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];

        // Only an option's first occurrence counts; an index past the end reads as an empty item.
        if (!item.startsWith ("--") || !seen.insert (item).second)
            continue;

        const auto value = items[i + 1];

        if (item == "--test-root")
        {
            // Outside Windows a value such as C:\t passes isAbsoluteRoot but is no absolute path
            // to juce::File, so it is kept as typed instead of being made into a full path.
            if (isAbsoluteRoot (value))
                line.testRoot =
                    juce::File::isAbsolutePath (value) ? juce::File (value).getFullPathName() : value;
        }
        else if (item == "--snapshot")
        {
            line.snapshot = true;
            line.snapshotFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (item == "--page")
            line.page = value;
        else if (item == "--silent")
        {
            line.silent = true;
            line.operation = value;
        }
        else if (item == "--appdir")
            line.appDir = folderArgument (value);
        else if (item == "--vst3dir")
            line.vst3Dir = folderArgument (value);
        else if (item == "--no-standalone")
            line.noStandalone = true;
        else if (item == "--desktop")
            line.desktop = true;
        else if (item == "--user-data")
            line.userData = true;
        else if (item == "--log")
        {
            // Without this check an empty value would name the working folder itself as the log
            // file.
            if (value.isNotEmpty())
                line.log = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (item == "--uninstall")
            line.uninstallPage = true;
        else if (item == "--from-temp")
            line.fromTemp = true;
        else if (item == userDataFolderOption)
        {
            // Stored even when empty, so an option given without a value stays distinct from one
            // not given.
            line.userDataFolder = value;

            // Where it lies needs the engine's places; what the text names needs nothing.
            if (value.isEmpty() || userDataPathProblem (value).isNotEmpty())
                line.refusal = refuseHandedUserData (value, {});
        }
    }

    return line;
}

bool SetupCommandLine::clearsUserData() const
{
    // "--silent uninstall" alone gives false; adding --user-data makes it true, while "reset"
    // needs no further flag.
    return silent && (operation == "reset" || (operation == "uninstall" && userData));
}

namespace
{
juce::String quoteForWindows (const juce::String& item)
{
    if (item.isNotEmpty() && ! item.containsAnyOf (" \t\n\v\""))
        return item;

    juce::String quoted ("\"");
    int backslashes = 0;

    for (const auto c : item)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }

        // Backslashes count only in front of a quote: there each one must be doubled, and the
        // quote itself escaped.
        if (c == '"')
            quoted << juce::String::repeatedString ("\\", 2 * backslashes + 1);
        else
            quoted << juce::String::repeatedString ("\\", backslashes);

        quoted << juce::String::charToString (c);
        backslashes = 0;
    }

    // Trailing backslashes now stand before the closing quote; left single, the last one would
    // escape it and the item would run on into the next.
    return quoted + juce::String::repeatedString ("\\", 2 * backslashes) + "\"";
}
} // namespace

juce::String joinArguments (const juce::StringArray& arguments, const juce::String& extra)
{
    juce::StringArray items;

    for (const auto& item : arguments)
        items.add (quoteForWindows (item));

    // An empty extra item is dropped, whereas an empty item in the list is kept as a pair of
    // quotes.
    if (extra.isNotEmpty())
        items.add (quoteForWindows (extra));

    return items.joinIntoString (" ");
}

// inItem tells a gap from an empty item: a pair of quotes with nothing between them yields one
// empty item, while a run of blanks yields none.
juce::StringArray splitWindowsArguments (const juce::String& text)
{
    juce::StringArray items;
    juce::String current;
    auto inItem = false, quoted = false;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto c = *p;

        if (! quoted && (c == ' ' || c == '\t'))
        {
            if (inItem)
                items.add (current);

            current.clear();
            inItem = false;
            ++p;
            continue;
        }

        inItem = true;

        if (c == '\\')
        {
            int backslashes = 0;

            while (*p == '\\')
            {
                ++backslashes;
                ++p;
            }

            // Three backslashes and a quote give one backslash and a literal quote. With two, the
            // quote is left unread, and the next turn of the loop takes it as opening or closing.
            if (*p == '"')
            {
                current << juce::String::repeatedString ("\\", backslashes / 2);

                if (backslashes % 2 == 1)
                {
                    current << "\"";
                    ++p;
                }
            }
            else
            {
                current << juce::String::repeatedString ("\\", backslashes);
            }

            continue;
        }

        if (c == '"')
        {
            ++p;

            if (quoted && *p == '"')
            {
                current << "\"";
                ++p;
            }
            else
            {
                quoted = ! quoted;
            }

            continue;
        }

        current << juce::String::charToString (c);
        ++p;
    }

    // The last item has no blank after it; a quoted part still open here ends with the text.
    if (inItem)
        items.add (current);

    return items;
}

bool isAbsoluteRoot (const juce::String& value)
{
#if ! JUCE_WINDOWS
    if (value.startsWithChar ('/'))
        return true;
#endif
    return value.startsWithChar ('\\') || value[1] == ':';
}

juce::String folderArgument (const juce::String& value)
{
    // Returned early because getChildFile would turn empty text into the working folder, and "not
    // given" would be lost.
    if (value.isEmpty())
        return {};

#if JUCE_WINDOWS
    const auto path = value.replaceCharacter ('/', '\\');
#else
    const auto path = value;
#endif
    return juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
}

} // namespace ovrix::setup
