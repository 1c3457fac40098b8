/*
 * Holds the face's colours as fixed ARGB tables built once and read by index. Callers reach the
 * single palette through get(), while screen() picks one of its two screen sets by the
 * screenThemeIsLcd flag. Both index operators clamp, so a bad index yields an end colour instead
 * of reading outside the table.
 */
#include "ui/look/ThemePalette.h"

#include "ui/look/LookSettings.h"

namespace tsr::ui
{

juce::Colour ScreenPalette::operator[] (int n) const noexcept
{
    return juce::Colour (argb[(size_t)juce::jlimit (0, size - 1, n)]);
}

// Entries are found by position, so inserting or reordering a value shifts what existing indices
// return.
ThemePalette::ThemePalette()
    : argb{0xff2b2b2c, 0xff1f1f20, 0xff4c4c4c, 0xff0c0c0c, 0xff3a3a3b, 0xffcfcabd, 0xffe7e2d5, 0xffb2ada2,
           0xff9a958b, 0xff2d2b28, 0xfff3f2ee, 0xff33373a, 0xff2a2d30, 0xff17191b, 0xffd6dadb, 0xff9ba1a5,
           0xff48494b, 0xff38393b, 0xff4f4e4b, 0xff5d5b57, 0xff403f3c, 0xff151617, 0xff6c88ff, 0xffff9526,
           0xff7fd0ff, 0xffe5483b, 0xffeee8d8, 0xffd0c9b6, 0xff2e64aa, 0xff1c4278, 0xfff27c22, 0xffc05a12,
           0xffc9332c, 0xff8c1f1a, 0xff55585c, 0xff37393d, 0xff5ceb70, 0xffff4c3f, 0xffffb23c, 0xff6cc7ff,
           0xff5e5d57, 0xff2a2c30, 0xffdcdbd6, 0xfff27c22, 0xff141516, 0xff3c3e40},
      colourSet{{0xff0b1116, 0xff16222b, 0xff1b2832, 0xffeae6db, 0xff8593a0, 0xff7fe3c4, 0xffe8922e,
                 0xffffd08a, 0xffffb45c, 0xfff4f1e8, 0xff7fe3c4, 0xffff5a4e, 0xffff6b5e},
                false},
      lcdSet{{0xffa6dcc5, 0xff7db9a1, 0xff8cc6ae, 0xff10302a, 0xff3f6f60, 0xff0b2620, 0xff1b4a3e, 0xff0d2b24,
              0xff0b2620, 0xff0b2620, 0xff2e6d5b, 0xff7a1e14, 0xff7a1e14},
             true}
{
}

const ThemePalette& ThemePalette::get()
{
    // Built on the first call, with thread-safe initialisation; references to it stay valid until
    // static destruction.
    static const ThemePalette palette;
    return palette;
}

const ScreenPalette& ThemePalette::screen()
{
    const auto& palette = get();
    // The flag is tested on each call, so a reference kept from earlier does not follow a later
    // change.
    return screenThemeIsLcd ? palette.lcdSet : palette.colourSet;
}

juce::Colour ThemePalette::operator[] (int n) const noexcept
{
    // For example, -1 gives entry 0 and size gives entry size - 1.
    return juce::Colour (argb[(size_t)juce::jlimit (0, size - 1, n)]);
}

} // namespace tsr::ui
