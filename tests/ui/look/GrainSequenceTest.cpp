// The grain image is the xorshift sequence from its seed laid out row by row, whatever the size:
// every pixel, not only the first few, against the generator stepped once per pixel here.
#include "ui/look/GrainOverlay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace
{
using tsr::ui::GrainOverlay;

TEST (GrainSequenceTest, EveryPixelIsTheNextStepOfTheGenerator)
{
    struct Size
    {
        int width, height;
    };
    // Sizes that split unevenly into any number of runs, a single pixel and a single column.
    constexpr std::array<Size, 6> sizes{{{1, 1}, {7, 3}, {1, 37}, {61, 17}, {640, 9}, {333, 101}}};
    for (const auto& size : sizes)
    {
        const auto grain = GrainOverlay::makeGrain (size.width, size.height);
        const juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::readOnly);
        std::uint32_t v = 27153;
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                v ^= v << 13;
                v ^= v >> 17;
                v ^= v << 5;
                const int b = (int)(v & 0xffu);
                const auto a = (juce::uint8) (((b - 128) * (b - 128)) >> 10);
                const auto level = b >= 128 ? a : (juce::uint8)0; // white or black, premultiplied
                juce::PixelARGB expected;
                expected.setARGB (a, level, level, level);
                const auto* stored = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                wrong += stored->getNativeARGB() != expected.getNativeARGB() ? 1 : 0;
            }
        EXPECT_EQ (wrong, 0) << size.width << " x " << size.height;
    }
}

} // namespace
