#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tsr::ui
{

/** The four colours of a key cap: the lit top of the face, the face, the skirt below it and
    the ink printed on it. */
struct KeyCapColours
{
    juce::Colour top, face, skirt, ink;
};

/** The lit key of the face: a plastic cap in a recess of the chassis, in one of six colour
    styles, with an optional LED whose state a provider answers, a glyph, a text printed on the
    cap and a legend printed on the chassis above or below it. Clicking, toggling, onClick and
    tooltips are the framework button's own; the key adds its look. Nothing is cached: every
    paint draws the key from its state, and its wear marks come from its text, so repaints stay
    identical. Message thread only. */
class HardwareButton : public juce::Button
{
public:
    enum Style
    {
        cream = 0,
        blue = 1,
        orange = 2,
        red = 3,
        grey = 4,
        dark = 5
    };

    enum Glyph
    {
        noGlyph = 0,
        dragHandle = 1,
        play = 2,
        stop = 3,
        record = 4,
        arrowLeft = 5,
        arrowRight = 6,
        arrowUp = 7,
        arrowDown = 8,
        metronome = 9
    };

    /** Where the button text goes: printed on the cap, or as a legend on the chassis below or
        above the key. */
    enum LegendPlace
    {
        onCap = 0,
        below = 1,
        above = 2
    };

    /** The name is the button text and the component name. */
    HardwareButton (const juce::String& name, int style, int legendPlace);
    ~HardwareButton() override;

    /** Gives the key an LED of this colour, lit while isLit answers true (while isLit is empty:
        while the key is toggled on). Does not repaint: the editor's tick compares the state with
        the one last painted. */
    void setLed (juce::Colour ledColour, std::function<bool()> isLit);

    /** Prints this text on the cap instead of the button text; repaints only when it differs. */
    void setCapText (const juce::String& text);

    int getStyle() const noexcept { return style; }
    int getLegendPlace() const noexcept { return legendPlace; }
    const juce::String& getCapText() const noexcept { return capText; }
    bool hasLed() const noexcept { return ledFitted; }
    juce::Colour getLedColour() const noexcept { return ledColour; }
    /** Whether the LED shows lit now (false without an LED). */
    bool isLedLit() const;
    /** The LED state the last paint drew. */
    bool wasLitWhenPainted() const noexcept { return lastLit; }

    /** The glyph drawn on the cap (noGlyph for none); set by the owner after construction. */
    int glyph = noGlyph;
    /** The legend's text height in px; owners set 11 or 11.5 for small keys. */
    float legendHeight = 12.0f;

    //==============================================================================
    /** How far a cap stands: up, pressed in by the mouse, or held in by its toggle state. */
    enum class Pose
    {
        up,
        down,
        latched
    };

    /** Where everything of a key lies within its bounds. */
    struct Geometry
    {
        juce::Rectangle<float> legendStrip, keyBox, well, cap, face, content;
        /** The LED on the cap; empty when the LED is not on the cap. */
        juce::Rectangle<float> led;
        float corner = 0.0f, faceCorner = 0.0f, ledDiameter = 0.0f, travel = 0.0f;
    };

    /** The key's geometry for bounds, legend place and height, whether an LED sits on the cap,
        and the cap's pose. */
    static Geometry layout (juce::Rectangle<float> bounds, int legendPlace, float legendHeight, bool ledOnCap,
                            Pose pose);

    /** The cap colours of a style (any unknown style is cream). */
    static KeyCapColours capColours (int style);

    /** Draws a glyph centred in a box in a colour. */
    static void drawGlyph (juce::Graphics& g, int glyph, juce::Rectangle<float> box, juce::Colour colour);

    /** The 32-bit hash of a text: h = 31 h + c over its code points. */
    static std::uint32_t textHash (const juce::String& text) noexcept;

    /** The wear marks of a key with this text on a face: 2 to 5 short scratches that depend on
        the text alone, so two keys with one text are worn alike. */
    static std::vector<juce::Line<float>> wearMarks (const juce::String& text, juce::Rectangle<float> face);

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void paintCapContent (juce::Graphics& g, const Geometry& geo, const KeyCapColours& colours, bool lit);
    void paintLegend (juce::Graphics& g, juce::Rectangle<float> strip, float ledDiameter, bool lit);

    int style = cream;
    int legendPlace = onCap;
    juce::String capText;
    bool ledFitted = false;
    bool lastLit = false;
    juce::Colour ledColour;
    std::function<bool()> isLit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareButton)
};

} // namespace tsr::ui
