#include "platform/TextNesting.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <array>
#include <cstring>

// The nesting check stands in front of JUCE's parsers, so it must see every level they will
// descend into. Each text below hides its nesting from a check that reads the text as a
// standard reader would, while JUCE's parsers read it otherwise: strings in single quotes, a
// close tag's quote, a quote in a document type, an entity that runs to a semicolon inside
// the next tag, a comment inside a tag. At 100 levels the parser itself is safe to run, so it
// judges: whatever the check lets through, the parser must build no deeper than the limit.

namespace tsr::platform
{
namespace
{
constexpr int levels = 100;

struct HiddenNesting
{
    const char* before;
    const char* open; // repeated `levels` times, then close as often
    const char* close;
    const char* after;
};

juce::String textOf (const HiddenNesting& c)
{
    return juce::String (c.before) + juce::String::repeatedString (c.open, levels)
           + juce::String::repeatedString (c.close, levels) + c.after;
}

int depthOf (const juce::var& value)
{
    int deepest = 0;

    if (auto* array = value.getArray())
        for (const auto& item : *array)
            deepest = juce::jmax (deepest, depthOf (item));
    else if (auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            deepest = juce::jmax (deepest, depthOf (property.value));
    else
        return 0;

    return deepest + 1;
}

int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));

    return deepest + 1;
}

constexpr std::array<HiddenNesting, 3> jsonCases {{
    { "['\"', ", "[", "]", "]" },
    { "{\"a\": '\"', \"b\": ", "{\"c\": [", "]}", "}" },
    { "[\"'\", '\\'', ", "[", "]", "]" },
}};

constexpr std::array<HiddenNesting, 4> xmlCases {{
    { "<r><x></x \">", "<a>", "</a>", "</r>" },
    { "<!DOCTYPE r \"><r>", "<a>", "</a>", "</r>" },
    { "<r>&x<e b=\";\" c=\">", "<a>", "</a>", "</r>" },
    { "<r <!-- \" -->>", "<a>", "</a>", "</r>" },
}};

// A processing instruction before text inside an element sends JUCE's reader round the same
// few characters for ever; the check refuses it, and still takes one before an element.
TEST (TextNestingParser, XmlTheParserWouldLoopOnIsRefused)
{
    for (const auto* text : { "<a><?x?>text</a>", "<a> <?x?>t</a>", "<a><b/><?x?>\n<!-- c --> t</a>" })
        EXPECT_FALSE (xmlNestingWithin (text, std::strlen (text))) << text;

    for (const auto* text : { "<a><?x?><b/></a>", "<a>t<?x?></a>", "<?x?><a>t</a>" })
        EXPECT_TRUE (xmlNestingWithin (text, std::strlen (text))) << text;
}

TEST (TextNestingParser, JsonTheCheckPassesIsNoDeeperForTheParser)
{
    for (const auto& c : jsonCases)
    {
        const auto text = textOf (c);
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk()) << text.substring (0, 60);
        ASSERT_GT (depthOf (parsed), maxOutsideNesting) << text.substring (0, 60);

        EXPECT_FALSE (jsonNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8())) << text.substring (0, 60);
    }
}

TEST (TextNestingParser, XmlTheCheckPassesIsNoDeeperForTheParser)
{
    for (const auto& c : xmlCases)
    {
        const auto text = textOf (c);
        const auto parsed = juce::parseXML (text);
        const auto parsedDepth = parsed != nullptr ? depthOf (*parsed) : 0;

        ASSERT_GT (parsedDepth, maxOutsideNesting) << text.substring (0, 60);

        EXPECT_FALSE (xmlNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8())) << text.substring (0, 60);
    }
}

// Texts pieced together at random from what makes readers disagree, judged at a limit of
// three: whenever the parser builds a tree, one the check let through is no deeper.
TEST (TextNestingParser, RandomPiecesNeverGetPastTheCheck)
{
    const juce::StringArray xmlPieces { "<a>", "</a>", "<a/>", "<a b=\"", "<a b='", "\"", "'", ">", "/>", "&x;",
                                        "&amp;", "&#60;", ";", "<!--", "-->", "<?p ", "?>", "<![CDATA[", "]]>",
                                        "<!DOCTYPE a ", "[", "]", " ", "=", "<" };
    const juce::StringArray jsonPieces { "[", "]", "{", "}", "\"", "'", "\\", ",", ":", "0", "\"k\": ", " " };
    juce::Random random (31);
    int xmlParsed = 0, jsonParsed = 0;

    for (int round = 0; round < 40000; ++round)
    {
        const auto& pieces = round % 2 == 0 ? xmlPieces : jsonPieces;
        juce::String text;

        for (int i = random.nextInt (24); --i >= 0;)
            text << pieces[random.nextInt (pieces.size())];

        const auto* bytes = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();

        if (round % 2 == 0)
        {
            // Only what the check lets through reaches the parser: some of the rest would
            // keep it busy for ever.
            if (! xmlNestingWithin (bytes, size, 3))
                continue;

            if (const auto parsed = juce::parseXML (text); parsed != nullptr)
            {
                ++xmlParsed;
                EXPECT_LE (depthOf (*parsed), 3) << text;
            }
        }
        else
        {
            juce::var parsed;

            if (jsonNestingWithin (bytes, size, 3) && juce::JSON::parse (text, parsed).wasOk())
            {
                ++jsonParsed;
                EXPECT_LE (depthOf (parsed), 3) << text;
            }
        }
    }

    // The rounds must reach texts both sides accept, or they would show nothing.
    EXPECT_GT (xmlParsed, 100);
    EXPECT_GT (jsonParsed, 100);
}

} // namespace
} // namespace tsr::platform
