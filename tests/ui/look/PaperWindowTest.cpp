// The paper window's sheet, title bar and content for the window's size, and what its paint
// puts where: the dimmed backdrop, the dotted shadow band, the sheet and its ink title bar.
#include "ImageProbe.h"
#include "ui/look/PaperStyle.h"
#include "ui/look/PaperWindow.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::ui::PaperWindow;
namespace paper = tsr::ui::paper;

struct Window : PaperWindow
{
    explicit Window (int preferredHeight = 600) : PaperWindow ("TITLE") { sheetHeight = preferredHeight; }
};

TEST (PaperWindow, TheSheetFollowsTheWindowsSize)
{
    struct Case
    {
        int width, height, preferred;
        juce::Rectangle<int> sheet, content;
    };
    const std::array<Case, 5> cases{{
        {500, 900, 600, {30, 150, 440, 600}, {78, 226, 344, 494}},
        {1200, 900, 600, {140, 150, 920, 600}, {188, 226, 824, 494}},
        {1200, 600, 600, {140, 35, 920, 530}, {188, 111, 824, 424}},
        {1400, 900, 400, {240, 250, 920, 400}, {288, 326, 824, 294}},
        {80, 100, 600, {30, 35, 20, 30}, {78, 111, 0, 0}},
    }};
    for (const auto& c : cases)
    {
        Window window (c.preferred);
        window.setSize (c.width, c.height);
        EXPECT_EQ (window.getSheet(), c.sheet) << c.width << " x " << c.height;
        EXPECT_EQ (window.getTitleBar(), c.sheet.withHeight (46));
        EXPECT_EQ (window.getContent(), c.content);
    }
}

TEST (PaperWindow, PaintDimsTheBackdropAndDrawsSheetTitleBarAndShadow)
{
    Window window;
    window.setSize (1200, 900);
    const auto image = tsr::test::paintImage (1200, 900, 1.0f, [&] (juce::Graphics& g) { window.paint (g); },
                                              juce::Colours::white);
    // Backdrop: white under black at 0.55.
    EXPECT_NEAR (image.getPixelAt (10, 10).getRed(), 115, 2);
    // The sheet's paper, its 2 px ink border and its ink title bar.
    EXPECT_EQ (image.getPixelAt (600, 500).getARGB(), paper::sheet.getARGB());
    EXPECT_EQ (image.getPixelAt (140, 500).getARGB(), paper::ink.getARGB());
    EXPECT_EQ (image.getPixelAt (141, 500).getARGB(), paper::ink.getARGB());
    EXPECT_EQ (image.getPixelAt (142, 500).getARGB(), paper::sheet.getARGB());
    EXPECT_EQ (image.getPixelAt (600, 170).getARGB(), paper::ink.getARGB());

    // The shadow band right of the sheet (x 1060..1072): a dot on every multiple of 5, the
    // backdrop between them; nothing left of the sheet or above the band.
    const auto dot = image.getPixelAt (1065, 500);
    const auto gap = image.getPixelAt (1067, 502);
    EXPECT_LT (tsr::test::lightness (dot), 40);
    EXPECT_NEAR (gap.getRed(), 115, 2);
    EXPECT_NEAR (image.getPixelAt (135, 500).getRed(), 115, 2);
    EXPECT_NEAR (image.getPixelAt (1065, 155).getRed(), 115, 2);
    // Below the sheet (y 750..762), shifted 12 px right.
    EXPECT_LT (tsr::test::lightness (image.getPixelAt (600, 755)), 40);
    EXPECT_NEAR (image.getPixelAt (145, 755).getRed(), 115, 2);
}

} // namespace
