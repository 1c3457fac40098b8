// Every key of the chassis is a hardware key with the glyph the face gives it, and each one,
// painted, shows its LED as its provider answers.
#include "../look/ImageProbe.h"
#include "EditorTestSupport.h"

#include <array>
#include <map>

namespace
{
using tsr::ui::HardwareButton;
using ChassisKeysTest = tsr::test::EditorFixture;

TEST_F (ChassisKeysTest, KeysCarryTheirGlyphs)
{
    auto& editor = open();
    std::map<juce::String, int> glyphs; // by text, the last of a repeated text wins
    std::map<int, int> perGlyph;
    int keys = 0;
    for (auto* child : editor.getChassis().getChildren())
        if (auto* key = dynamic_cast<HardwareButton*> (child))
        {
            ++keys;
            glyphs[key->getButtonText()] = key->glyph;
            ++perGlyph[key->glyph];
        }
    // 5 header, 6 soft, 6 page, 7 transport, 3 performance, 4 + 3 bank, 3 effect, 4
    // instrument and 6 sample keys.
    EXPECT_EQ (keys, 47);

    struct Case
    {
        const char* text;
        int glyph;
    };
    constexpr std::array<Case, 7> cases{{{"PLAY WITH FX", HardwareButton::play},
                                         {"FROM START", HardwareButton::play},
                                         {"REC", HardwareButton::record},
                                         {"OVERDUB", HardwareButton::record},
                                         {"CLICK", HardwareButton::metronome},
                                         {"TAP TEMPO", HardwareButton::noGlyph},
                                         {"NEW+", HardwareButton::noGlyph}}};
    for (const auto& c : cases)
        EXPECT_EQ (glyphs[c.text], c.glyph) << c.text;
    // PLAY (transport), FROM START and PLAY WITH FX; both STOP keys; the two bank page keys.
    EXPECT_EQ (perGlyph[HardwareButton::play], 3);
    EXPECT_EQ (perGlyph[HardwareButton::stop], 2);
    EXPECT_EQ (perGlyph[HardwareButton::record], 2);
    EXPECT_EQ (perGlyph[HardwareButton::arrowLeft], 1);
    EXPECT_EQ (perGlyph[HardwareButton::arrowRight], 1);
    EXPECT_EQ (perGlyph[HardwareButton::metronome], 1);
}

TEST_F (ChassisKeysTest, PaintedKeysShowWhatTheirLedsAnswer)
{
    auto& editor = open();
    processor->samplerEngine.metronome.store (true);
    for (auto* child : editor.getChassis().getChildren())
        if (auto* key = dynamic_cast<HardwareButton*> (child))
        {
            tsr::test::paintImage (key->getWidth(), key->getHeight(), 1.0f,
                                   [&] (juce::Graphics& g) { key->paintEntireComponent (g, false); });
            EXPECT_EQ (key->wasLitWhenPainted(), key->isLedLit()) << key->getButtonText();
        }
    // The CLICK key lights with the metronome; MIDI OUT starts dark.
    bool clickLit = false, midiOutLit = true;
    for (auto* child : editor.getChassis().getChildren())
        if (auto* key = dynamic_cast<HardwareButton*> (child))
        {
            if (key->getButtonText() == "CLICK")
                clickLit = key->wasLitWhenPainted();
            if (key->getButtonText() == "MIDI OUT")
                midiOutLit = key->wasLitWhenPainted();
        }
    EXPECT_TRUE (clickLit);
    EXPECT_FALSE (midiOutLit);
}

} // namespace
