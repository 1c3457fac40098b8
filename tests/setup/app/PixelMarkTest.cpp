// The pixel mark fitted into square boxes of 20, 21 and 48 pixels, judged by single pixels
// whose colour follows from the mark's tables by hand:
//
//   box 20: the 16-cell mark, cells of 1.25 px: paper from (1,1), grey shadow to 18
//   box 21: the 32-cell mark, cells of 0.65625 px: (1,1) stays empty, paper from (2,2)
//   box 48: the 32-cell mark, cells of 1.5 px: the vertical paper stroke at cell x 9 is one
//           cell (1.5 px) thin and rounds to the single column x 14 between ink at 13 and 15

#include "setup/app/SetupLook.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
enum class Kind
{
    empty,
    ink,
    paper,
    grey,
};

struct Probe
{
    int box;
    int x, y;
    Kind expected;
};

constexpr std::array<Probe, 14> probes {{
    { 20, 0, 0, Kind::empty },  { 20, 1, 1, Kind::paper },  { 20, 18, 18, Kind::grey },  { 20, 19, 19, Kind::empty },
    { 21, 1, 1, Kind::empty },  { 21, 2, 2, Kind::paper },  { 21, 19, 19, Kind::grey },  { 21, 20, 20, Kind::empty },
    { 48, 13, 12, Kind::ink },  { 48, 14, 12, Kind::paper }, { 48, 15, 12, Kind::ink },  { 48, 4, 4, Kind::empty },
    { 48, 46, 46, Kind::grey }, { 48, 8, 40, Kind::grey },
}};

juce::Colour colourOf (Kind kind)
{
    switch (kind)
    {
        case Kind::ink: return colours::ink;
        case Kind::paper: return colours::paper;
        case Kind::grey: return colours::grey;
        case Kind::empty: break;
    }

    return juce::Colours::transparentBlack;
}

TEST (PixelMark, CellsLandOnTheirPixelsInEachBoxSize)
{
    for (const auto& probe : probes)
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        {
            juce::Graphics g (image);
            drawPixelMark (g, { 0.0f, 0.0f, static_cast<float> (probe.box), static_cast<float> (probe.box) });
        }

        EXPECT_EQ (image.getPixelAt (probe.x, probe.y).getARGB(), colourOf (probe.expected).getARGB())
            << "box " << probe.box << " at " << probe.x << "," << probe.y;
    }
}

TEST (PixelMark, IsCentredInAWideBox)
{
    juce::Image image (juce::Image::ARGB, 100, 48, true);
    {
        juce::Graphics g (image);
        drawPixelMark (g, { 0.0f, 0.0f, 100.0f, 48.0f });
    }

    // The 48-pixel mark starts 26 pixels in: its paper stroke moves from x 14 to x 40.
    EXPECT_EQ (image.getPixelAt (40, 12).getARGB(), colours::paper.getARGB());
    EXPECT_EQ (image.getPixelAt (14, 12).getARGB(), juce::Colours::transparentBlack.getARGB());
}

} // namespace
} // namespace ovrix::setup
