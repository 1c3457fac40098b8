#include "CommandLine.h"

namespace ovrix::setup
{

juce::String argumentAfter (const juce::StringArray& arguments, const juce::String& option)
{
    // An index past the end reads as an empty item.
    const auto index = arguments.indexOf (option);
    return index >= 0 ? arguments[index + 1] : juce::String();
}

bool hasFlag (const juce::StringArray& arguments, const juce::String& flag) { return arguments.contains (flag); }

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

    return quoted + juce::String::repeatedString ("\\", 2 * backslashes) + "\"";
}
} // namespace

juce::String joinArguments (const juce::StringArray& arguments, const juce::String& extra)
{
    juce::StringArray items;

    for (const auto& item : arguments)
        items.add (quoteForWindows (item));

    if (extra.isNotEmpty())
        items.add (quoteForWindows (extra));

    return items.joinIntoString (" ");
}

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
