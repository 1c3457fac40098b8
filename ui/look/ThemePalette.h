#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace tsr::ui
{

/** White and black at an opacity: the light and shade that the painters lay over a surface. */
inline juce::Colour white (float alpha)
{
    return juce::Colours::white.withAlpha (alpha);
}

inline juce::Colour black (float alpha)
{
    return juce::Colours::black.withAlpha (alpha);
}

/** The colours of the display screen: one set for the colour screen, one for the backlit LCD.
    Painters that draw differently on the LCD test isLcd. */
struct ScreenPalette
{
    static constexpr int size = 13;

    std::array<std::uint32_t, size> argb{};
    bool isLcd = false;

    /** Screen colour n; n is clamped to 0..12. */
    juce::Colour operator[] (int n) const noexcept;
};

/** The skin's 46 colours (chassis, keys, LEDs, knobs) and the two screen colour sets. One
    constant record for the whole process; the screen theme chooses which set screen() gives. */
class ThemePalette
{
public:
    static constexpr int size = 46;
    /** The entries of the three LED colours. */
    static constexpr int ledGreen = 36, ledRed = 37, ledAmber = 38;

    /** The process-wide palette, filled on the first call. */
    static const ThemePalette& get();

    /** The screen set of the current theme: LCD when screenThemeIsLcd is set, else COLOR.
        Painters ask on every paint, so a theme switch shows on the next repaint. */
    static const ScreenPalette& screen();

    /** Palette colour n; n is clamped to 0..45. */
    juce::Colour operator[] (int n) const noexcept;

    const ScreenPalette& colourScreen() const noexcept { return colourSet; }
    const ScreenPalette& lcdScreen() const noexcept { return lcdSet; }

private:
    ThemePalette();

    std::array<std::uint32_t, size> argb{};
    ScreenPalette colourSet;
    ScreenPalette lcdSet;
};

} // namespace tsr::ui
