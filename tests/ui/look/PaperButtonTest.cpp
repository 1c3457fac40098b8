// Paper keys: a primary key is ink with paper text, a secondary one paper framed in ink; a
// disabled key is drawn at 35 % and pressing it shows nothing; the scroll look draws a hairline
// track and an ink thumb.
#include "ImageProbe.h"
#include "ui/look/PaperButton.h"
#include "ui/look/PaperScrollLook.h"
#include "ui/look/PaperStyle.h"

#include <gtest/gtest.h>

namespace
{
using tsr::ui::PaperButton;
namespace paper = tsr::ui::paper;

juce::Image paintKey (PaperButton& key, bool highlighted, bool down)
{
    return tsr::test::paintImage (200, 40, 1.0f, [&] (juce::Graphics& g) { key.paintButton (g, highlighted, down); },
                                  paper::sheet);
}

TEST (PaperButton, PrimaryAndSecondaryFaces)
{
    PaperButton primary ("INSTALL", true), secondary ("CLOSE", false);
    primary.setSize (200, 40);
    secondary.setSize (200, 40);

    EXPECT_EQ (paintKey (primary, false, false).getPixelAt (5, 5).getARGB(), paper::ink.getARGB());
    EXPECT_EQ (paintKey (primary, true, false).getPixelAt (5, 5).getARGB(), paper::ink.brighter (0.2f).getARGB());
    EXPECT_EQ (paintKey (primary, true, true).getPixelAt (5, 5).getARGB(), paper::ink.brighter (0.35f).getARGB());

    const auto plain = paintKey (secondary, false, false);
    EXPECT_EQ (plain.getPixelAt (1, 20).getARGB(), paper::ink.getARGB()); // the 2 px frame
    EXPECT_EQ (plain.getPixelAt (2, 20).getARGB(), paper::ink.getARGB());
    EXPECT_EQ (plain.getPixelAt (5, 5).getARGB(), paper::sheet.getARGB());
    EXPECT_LT (tsr::test::lightness (paintKey (secondary, true, false).getPixelAt (5, 5)),
               tsr::test::lightness (paper::sheet));
    EXPECT_EQ (primary.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (PaperButton, ADisabledKeyIsDrawnAt35PercentAndShowsNoPress)
{
    juce::Component parent;
    PaperButton key ("DOWNLOAD", true);
    parent.addAndMakeVisible (key);
    key.setSize (200, 40);
    parent.setEnabled (false); // a disabled parent disables the key too

    const auto idle = paintKey (key, false, false);
    const auto pressed = paintKey (key, true, true);
    const auto expected = paper::sheet.overlaidWith (paper::ink.withMultipliedAlpha (0.35f));
    EXPECT_NEAR (idle.getPixelAt (5, 5).getRed(), expected.getRed(), 1);
    EXPECT_TRUE (tsr::test::sameBytes (idle, pressed));
}

TEST (PaperScrollLook, TrackAndThumb)
{
    tsr::ui::PaperScrollLook look;
    juce::ScrollBar bar (true);
    for (const bool over : {false, true})
    {
        const auto image = tsr::test::paintImage (10, 200, 1.0f,
                                                  [&] (juce::Graphics& g)
                                                  { look.drawScrollbar (g, bar, 0, 0, 10, 200, true, 50, 40, over, false); },
                                                  paper::sheet);
        // The thumb from 50 to 90, inset 1 px across.
        const auto thumb = image.getPixelAt (5, 70);
        const auto expected = over ? paper::sheet.overlaidWith (paper::ink.withAlpha (0.65f)) : paper::ink;
        EXPECT_NEAR (tsr::test::lightness (thumb), tsr::test::lightness (expected), 10);
        EXPECT_EQ (image.getPixelAt (0, 70).getARGB(), paper::sheet.getARGB());
        // The track: a hairline through the middle, faint, above and below the thumb.
        EXPECT_LT (tsr::test::lightness (image.getPixelAt (4, 20)), tsr::test::lightness (paper::sheet));
        EXPECT_GT (tsr::test::lightness (image.getPixelAt (4, 20)), 150);
        EXPECT_EQ (image.getPixelAt (1, 20).getARGB(), paper::sheet.getARGB());
    }
}

} // namespace
