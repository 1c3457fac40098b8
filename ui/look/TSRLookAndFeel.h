#pragma once

#include "ui/look/MouldTextures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsr::ui
{

/** The look and feel the editor installs on its whole face: dark menus with cream text, metal
    knobs with a printed scale, a value arc and a cached cap image, fader thumbs with grip
    lines, dark tooltips. Everything else is LookAndFeel_V4's, steered by the colours set here.
    Slider properties read: "bipolar", "whiteCap", "noArc" and "arcColour". Message thread. */
class TSRLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TSRLookAndFeel();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The shared relief set whose map caches the knob caps. */
    MouldTextures& textures() noexcept { return *mouldTextures; }

    /** The side in pixels of a cap image: round(2 x cap radius x pixel scale clamped to
        0.5..8), clamped to 4..1024. */
    static int capImageSize (float capRadius, float pixelScale) noexcept;
    /** The cache key of a cap image: 2 x size, plus 1 for the white cap. */
    static int capImageKey (int size, bool whiteCap) noexcept;
    /** The most cap images the cache holds. */
    static constexpr int maxCapImages = 49;
    /** The cap image from the cache, rendered and added when missing; the cache is emptied
        first when it is full. */
    static juce::Image cachedCapImage (MouldTextures& cache, int size, bool whiteCap);
    /** Renders a cap image of size x size pixels. */
    static juce::Image renderCapImage (int size, bool whiteCap);

private:
    // Holding the shared set keeps the cap cache alive between paints even where no editor
    // holds it (the render tool, tests).
    std::shared_ptr<MouldTextures> mouldTextures = MouldTextures::shared();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TSRLookAndFeel)
};

} // namespace tsr::ui
