// The toggle keys of the PROJECT and MIDI pages light the skin's LED green, as every other
// green LED of the face does, so a key there looks lit the same way as one on the chassis.
#include "PanelFixture.h"
#include "ui/look/HardwareButton.h"
#include "ui/look/ThemePalette.h"
#include "ui/panels/MidiPanel.h"
#include "ui/panels/ProjectPanel.h"

namespace
{
/** The LED colours of every key with an LED among the component's descendants, by legend. */
std::vector<std::pair<juce::String, juce::Colour>> ledColours (juce::Component& c)
{
    std::vector<std::pair<juce::String, juce::Colour>> found;
    for (auto* child : c.getChildren())
    {
        if (auto* key = dynamic_cast<tsr::ui::HardwareButton*> (child); key != nullptr && key->hasLed())
            found.emplace_back (key->getButtonText(), key->getLedColour());
        const auto deeper = ledColours (*child);
        found.insert (found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

template <typename Panel>
void expectPaletteGreen (Panel& panel, size_t atLeast)
{
    const auto green = tsr::ui::ThemePalette::get()[tsr::ui::ThemePalette::ledGreen];
    const auto leds = ledColours (panel);
    EXPECT_GE (leds.size(), atLeast);
    for (const auto& [legend, colour] : leds)
        EXPECT_EQ (colour, green) << legend;
}

using ProjectPageLeds = tsr::test::PanelFixture<tsr::ui::ProjectPanel>;
using MidiPageLeds = tsr::test::PanelFixture<tsr::ui::MidiPanel>;

TEST_F (ProjectPageLeds, TogglesUseThePalettesGreen)
{
    expectPaletteGreen (panel, 3);
}

TEST_F (MidiPageLeds, TogglesUseThePalettesGreen)
{
    expectPaletteGreen (panel, 5);
}
} // namespace
