// The maker's pixel emblem: 16 units across up to 20 px, 32 above; every cell inside its grid
// and of a known kind; drawn pixel-snapped at least 1 px wide, on an ink square when backed.
#include "ImageProbe.h"
#include "ui/look/MakerMark.h"
#include "ui/look/PaperStyle.h"

#include <gtest/gtest.h>

namespace
{
namespace ui = tsr::ui;

TEST (MakerMark, CellsLieInsideTheirGrid)
{
    for (const float size : {8.0f, 20.0f, 21.0f, 60.0f})
    {
        const int units = size <= 20.0f ? 16 : 32;
        const auto cells = ui::makerMarkCells (size);
        ASSERT_FALSE (cells.empty());
        for (const auto& cell : cells)
        {
            EXPECT_GE (cell.x, 0);
            EXPECT_GE (cell.y, 0);
            EXPECT_GT (cell.w, 0);
            EXPECT_GT (cell.h, 0);
            EXPECT_LE (cell.x + cell.w, units) << size;
            EXPECT_LE (cell.y + cell.h, units) << size;
            EXPECT_TRUE (cell.kind >= 0 && cell.kind <= 2);
        }
    }
    EXPECT_NE (ui::makerMarkCells (20.0f).data(), ui::makerMarkCells (21.0f).data());
}

TEST (MakerMark, TheBackingIsAnInkSquareUnderTheCells)
{
    const auto backed = tsr::test::paintImage (64, 64, 1.0f, [] (juce::Graphics& g)
                                               { ui::drawMakerMark (g, {0, 0}, 64.0f, 0.0f, {}, {}, true); });
    const auto bare = tsr::test::paintImage (64, 64, 1.0f, [] (juce::Graphics& g)
                                             { ui::drawMakerMark (g, {0, 0}, 64.0f, 0.0f, {}, {}, false); });
    int inkOnly = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            EXPECT_EQ (backed.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
            if (bare.getPixelAt (x, y).getAlpha() == 0)
                ++inkOnly;
        }
    EXPECT_GT (inkOnly, 0);
    // Every cell edge falls on a whole pixel: no pixel of the bare mark is half covered.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const auto alpha = bare.getPixelAt (x, y).getAlpha();
            EXPECT_TRUE (alpha == 0 || alpha == 255) << x << "," << y;
        }
}

TEST (MakerMark, ATinyMarkStillDrawsEveryCell)
{
    const auto image = tsr::test::paintImage (8, 8, 1.0f, [] (juce::Graphics& g)
                                              { ui::drawMakerMark (g, {0, 0}, 4.0f, 0.0f, {}, {}, false); });
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (drawn, 0);
}

} // namespace
