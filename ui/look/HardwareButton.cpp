#include "HardwareButton.h"

#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

HardwareButton::HardwareButton (const juce::String& name, int styleToUse, int legendPlaceToUse)
    : juce::Button (name), style (styleToUse), legendPlace (legendPlaceToUse)
{
}

void HardwareButton::setLed (juce::Colour colour, std::function<bool()> isLit)
{
    ledColour = colour;
    ledProvider = std::move (isLit);
}

void HardwareButton::setCapText (const juce::String& text)
{
    if (text == capText)
        return;
    capText = text;
    repaint();
}

void HardwareButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& palette = ThemePalette::get();
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    const auto face = style == 0   ? juce::Colour (0xffe8e0cc)
                      : style == 3 ? juce::Colour (0xffb8322a)
                                   : palette[style == 5 ? 2 : 3];
    if (!isEnabled())
        g.setColour (face.withMultipliedSaturation (0.55f).interpolatedWith (palette[1], 0.35f));
    else
        g.setColour (down ? face.darker (0.1f) : highlighted ? face.brighter (0.05f) : face);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (face.contrasting (0.7f));
    const auto text = capText.isNotEmpty() ? capText : getButtonText();
    g.setFont (juce::Font (juce::jmin (legendHeight, area.getHeight() * 0.6f)));
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::centred, 1, 0.7f);
    if (isLedLit())
    {
        g.setColour (ledColour);
        g.fillEllipse (area.getRight() - 7.0f, area.getY() + 3.0f, 4.0f, 4.0f);
    }
}

} // namespace tsr::ui
