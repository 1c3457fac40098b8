// The relaunch's command line must come back as the same items when Windows splits it
// (CommandLineToArgvW): a folder under Program Files ends in a backslash, which before a
// closing quote would escape it and swallow the next item.
//
//   C:\Program Files\X\   --silent    ->   "C:\Program Files\X\\" --silent
//
// The expected texts follow the documented rules by hand; the round trip goes through our
// splitter on every system and through CommandLineToArgvW itself in the Windows build.

#include "setup/app/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace ovrix::setup
{
namespace
{
struct JoinCase
{
    std::vector<const char*> items;
    const char* joined;
};

const std::array<JoinCase, 9> joinCases {{
    { { "--silent", "install" }, "--silent install" },
    { { "--appdir", "C:\\Program Files\\X\\", "--silent", "install" },
      "--appdir \"C:\\Program Files\\X\\\\\" --silent install" },
    { { "C:\\plain\\" }, "C:\\plain\\" },
    { { "say \"hi\"" }, "\"say \\\"hi\\\"\"" },
    { { "a\\\"b" }, "\"a\\\\\\\"b\"" },
    { { "" , "--log" }, "\"\" --log" },
    { { "tab\there" }, "\"tab\there\"" },
    { { "a\\\\b c" }, "\"a\\\\b c\"" },
    { {}, "" },
}};

juce::StringArray itemsOf (const std::vector<const char*>& items)
{
    juce::StringArray array;

    for (const auto* item : items)
        array.add (item);

    return array;
}

#if JUCE_WINDOWS
juce::StringArray splitByWindows (const juce::String& text)
{
    juce::StringArray items;
    int count = 0;
    const auto line = juce::String ("program.exe ") + text;

    if (auto** list = CommandLineToArgvW (line.toWideCharPointer(), &count))
    {
        for (int i = 1; i < count; ++i)
            items.add (juce::String (list[i]));

        LocalFree (list);
    }

    return items;
}
#endif

TEST (JoinArguments, QuotesByTheWindowsRulesAndSplitsBackTheSame)
{
    for (const auto& c : joinCases)
    {
        const auto items = itemsOf (c.items);
        const auto joined = joinArguments (items, {});
        EXPECT_EQ (joined, c.joined);
        EXPECT_EQ (splitWindowsArguments (joined), items) << joined;
#if JUCE_WINDOWS
        EXPECT_EQ (splitByWindows (joined), items) << joined;
#endif
    }
}

TEST (JoinArguments, ExtraItemComesLast)
{
    EXPECT_EQ (joinArguments ({ "--silent", "move" }, "--from-temp"), "--silent move --from-temp");
    EXPECT_EQ (splitWindowsArguments (joinArguments ({ "C:\\A B\\" }, "--from-temp")),
               juce::StringArray ("C:\\A B\\", "--from-temp"));
}

// Items made of the characters that matter to the rules, in every mix: each round trip must
// give the items back, and splitting any text must never fail.
TEST (JoinArguments, RandomItemsRoundTrip)
{
    juce::Random random (20261214);
    const juce::String alphabet ("a \\\"\t:");

    for (int round = 0; round < 3000; ++round)
    {
        juce::StringArray items;
        const auto count = random.nextInt (5);

        for (int i = 0; i < count; ++i)
        {
            juce::String item;
            const auto length = random.nextInt (8);

            for (int k = 0; k < length; ++k)
                item << juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

            items.add (item);
        }

        const auto joined = joinArguments (items, {});
        ASSERT_EQ (splitWindowsArguments (joined), items) << joined;
#if JUCE_WINDOWS
        ASSERT_EQ (splitByWindows (joined), items) << joined;
#endif
        splitWindowsArguments (items.joinIntoString (""));
    }
}

} // namespace
} // namespace ovrix::setup
