#include "platform/TextNesting.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <array>
#include <string>

namespace tsr::platform
{
namespace
{
std::string repeated (const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct NestingCase
{
    std::string text;
    int maxDepth;
    bool within;
};

bool jsonWithin (const std::string& text, int maxDepth)
{
    return jsonNestingWithin (text.data(), text.size(), maxDepth);
}

bool xmlWithin (const std::string& text, int maxDepth)
{
    return xmlNestingWithin (text.data(), text.size(), maxDepth);
}

TEST (TextNesting, JsonCountsOnlyBracketsOutsideStrings)
{
    const std::array<NestingCase, 10> cases {{
        { "", 1, true },
        { "{\"a\": [1, 2, {\"b\": []}]}", 4, true },
        { "{\"a\": [1, 2, {\"b\": []}]}", 3, false },
        { "[[[]]] [[[]]]", 3, true }, // siblings do not add up
        { "\"[[[[[[\"", 1, true },
        { "[\"\\\"[[[[\"]", 1, true }, // an escaped quote does not end the string
        { "[\"\\\\\", [[]]]", 2, false }, // an escaped backslash does
        { repeated ("[", 100000), 64, false }, // cut short, still refused
        { repeated ("[", 64) + repeated ("]", 64), 64, true },
        { repeated ("]", 10) + "[[]]", 2, true }, // stray closers do not buy depth
    }};

    for (const auto& c : cases)
        EXPECT_EQ (jsonWithin (c.text, c.maxDepth), c.within) << c.text.substr (0, 40);
}

TEST (TextNesting, XmlSkipsWhatIsNotAnElement)
{
    const std::array<NestingCase, 11> cases {{
        { "", 1, true },
        { "<?xml version=\"1.0\"?><a><b/><c><d/></c></a>", 3, true },
        { "<?xml version=\"1.0\"?><a><b/><c><d/></c></a>", 2, false },
        { "<a><!-- <b><c><d> --></a>", 1, true },
        { "<a><![CDATA[<b><c><d>]]></a>", 1, true },
        { "<a x=\"<b><c>\" y='>'><b/></a>", 2, true },
        { "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", 1, true },
        { "<a></a><a></a><a></a>", 1, true },
        { repeated ("<e>", 50000), 64, false },
        { repeated ("<e>", 64) + repeated ("</e>", 64), 64, true },
        { "<a><b>text with > and &lt; in it</b></a>", 2, true },
    }};

    for (const auto& c : cases)
        EXPECT_EQ (xmlWithin (c.text, c.maxDepth), c.within) << c.text.substr (0, 40);
}

// The limit must leave room for what this program writes itself: a tree JUCE wrote, with
// attributes holding every character that needs escaping, passes at its own depth.
TEST (TextNesting, XmlWrittenByJucePassesAtItsOwnDepth)
{
    juce::XmlElement root ("ROOT");
    auto* level = &root;
    for (int i = 1; i < 12; ++i)
    {
        level = level->createNewChildElement ("LEVEL");
        level->setAttribute ("text", "<>&\"' a > b");
    }
    level->addTextElement ("<not an element>");

    const auto text = root.toString().toStdString();
    EXPECT_TRUE (xmlWithin (text, 12));
    EXPECT_FALSE (xmlWithin (text, 11));
}

} // namespace
} // namespace tsr::platform
