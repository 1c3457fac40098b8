#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr::ui
{

/** A lit key of the face: style (0 cream, 3 red, 4 grey, 5 dark), where its legend sits (0 on
    the cap, 1 below, 2 above), an optional LED whose lit state a provider answers, a glyph and
    a cap text. For now drawn as a plain rounded key. */
class HardwareButton : public juce::Button
{
public:
    HardwareButton (const juce::String& name, int style, int legendPlace);

    int getStyle() const noexcept { return style; }
    int getLegendPlace() const noexcept { return legendPlace; }

    /** Gives the key an LED of this colour, lit while isLit answers true; no repaint. */
    void setLed (juce::Colour ledColour, std::function<bool()> isLit);
    bool hasLed() const noexcept { return ledProvider != nullptr; }
    bool isLedLit() const { return ledProvider != nullptr && ledProvider(); }
    juce::Colour getLedColour() const noexcept { return ledColour; }

    /** Repaints only when the text changes. */
    void setCapText (const juce::String& text);
    const juce::String& getCapText() const noexcept { return capText; }

    void setGlyph (int newGlyph) { glyph = newGlyph; }
    int getGlyph() const noexcept { return glyph; }

    void setLegendHeight (float height) { legendHeight = height; }
    float getLegendHeight() const noexcept { return legendHeight; }

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    int style = 0;
    int legendPlace = 0;
    juce::Colour ledColour;
    std::function<bool()> ledProvider;
    juce::String capText;
    int glyph = 0;
    float legendHeight = 11.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareButton)
};

} // namespace tsr::ui
