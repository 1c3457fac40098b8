// The wear marks of a key cap are a pure function of the key's text: a text hash seeds a
// linear congruential generator. The expected marks were worked out apart from this code, with
// the rule written out in a few lines of Python, for a face at (10, 20) of 100 x 30 px.
#include "ImageProbe.h"
#include "ui/look/HardwareButton.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::ui::HardwareButton;

const juce::Rectangle<float> face (10.0f, 20.0f, 100.0f, 30.0f);

TEST (KeyWear, MarksFollowTheTextHash)
{
    struct Case
    {
        const char* text;
        juce::uint32 hash;
        int count;
        std::array<float, 4> first, last;
    };
    const std::array<Case, 6> cases{{
        {"PLAY", 0x258334, 5, {80.8793f, 31.9345f, 86.0666f, 35.2908f}, {}},
        {"REC",
         0x13c70,
         4,
         {40.3470f, 29.7771f, 32.5046f, 30.6095f},
         {42.0428f, 34.4318f, 41.6908f, 43.9169f}},
        {"TAP TEMPO",
         0xc9eea81e,
         3,
         {103.9297f, 32.1159f, 104.1553f, 38.7973f},
         {107.1353f, 41.7572f, 109.8849f, 43.2350f}},
        {"CLICK",
         0x3d3cd68,
         2,
         {38.3040f, 22.5284f, 33.9272f, 23.5881f},
         {89.7572f, 36.5097f, 83.6178f, 39.4819f}},
        {"", 0, 5, {47.7628f, 27.4529f, 44.4881f, 29.3293f}, {}},
        // Code points, not bytes: two accented letters.
        {"\xc3\x89T\xc3\x89", 0x2fd7e, 5, {42.4831f, 46.7050f, 38.5070f, 48.4473f}, {}},
    }};
    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (HardwareButton::textHash (text), c.hash) << c.text;
        const auto marks = HardwareButton::wearMarks (text, face);
        ASSERT_EQ ((int)marks.size(), c.count) << c.text;
        const auto expectLine =
            [&] (const juce::Line<float>& line, const std::array<float, 4>& e, const char* which)
        {
            EXPECT_NEAR (line.getStartX(), e[0], 2.0e-3f) << c.text << " " << which;
            EXPECT_NEAR (line.getStartY(), e[1], 2.0e-3f) << c.text << " " << which;
            EXPECT_NEAR (line.getEndX(), e[2], 2.0e-3f) << c.text << " " << which;
            EXPECT_NEAR (line.getEndY(), e[3], 2.0e-3f) << c.text << " " << which;
        };
        expectLine (marks.front(), c.first, "first");
        if (c.last != std::array<float, 4>{})
            expectLine (marks.back(), c.last, "last");
    }
}

TEST (KeyWear, EveryMarkStartsOnTheFaceAndIsThreeToTwelvePixelsLong)
{
    for (const auto* text : {"A", "B", "STOP", "OCT +", "MAX VELOCITY", "16 STEPS"})
        for (const auto& mark : HardwareButton::wearMarks (text, face))
        {
            EXPECT_TRUE (face.contains (mark.getStart())) << text;
            EXPECT_GE (mark.getLength(), 3.0f - 1.0e-4f) << text;
            EXPECT_LE (mark.getLength(), 12.0f + 1.0e-4f) << text;
        }
}

TEST (KeyWear, TwoKeysWithOneTextPaintAlike)
{
    // Built apart and painted apart, with nothing shared but the text.
    const auto paintKey = [] (const juce::String& text)
    {
        HardwareButton key (text, HardwareButton::cream, HardwareButton::onCap);
        key.setBounds (0, 0, 90, 36);
        return tsr::test::paintImage (90, 36, 2.0f,
                                      [&] (juce::Graphics& g) { key.paintEntireComponent (g, false); });
    };
    EXPECT_TRUE (tsr::test::sameBytes (paintKey ("COPY"), paintKey ("COPY")));
    EXPECT_FALSE (tsr::test::sameBytes (paintKey ("COPY"), paintKey ("COPZ")));
}

} // namespace
