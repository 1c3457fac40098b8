// The editor's face kept as a picture: the parts of the face asked again are painted into the
// picture in whole pixels, the grain laid straight onto them, and what the window then shows is
// what the framework paints over the old face within those pixels: the same on a display whose
// pixels are the editor's units, within a resampling step on one whose pixels are not.
#include "EditorTestSupport.h"
#include "support/PixelLayouts.h"
#include "ui/look/ImageProbe.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace
{
struct FacePictureTest : tsr::test::EditorFixture
{
    juce::Component window;

    /** The window as its peer paints it, at a physical pixel scale: through the face's picture. */
    void paintWindow (juce::Image& into, float scale)
    {
        juce::Graphics g (into);
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, true);
    }
};

TEST_F (FacePictureTest, PartsPaintedAgainAreWhatTheFrameworkPaintsWithinTheirPixels)
{
    auto& e = open();
    window.setSize (e.getWidth(), e.getHeight());
    window.addAndMakeVisible (e);
    const std::array<juce::Rectangle<int>, 3> asked{{{905, 257, 466, 478}, {3, 5, 301, 77}, {1201, 13, 7, 9}}};
    // An opaque box above the grain, as a tooltip lies there: its area is not the grain's.
    struct Box : juce::Component
    {
        Box() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::teal); }
    } box;
    box.setBounds (1000, 300, 120, 40);
    e.addChildComponent (box);
    struct Case
    {
        float scale;
        bool box;
    };
    for (const auto layout : tsr::test::pixelLayouts)
    for (const auto [scale, withBox] : {Case{1.0f, false}, Case{1.5f, false}, Case{1.0f, true}, Case{2.0f, true}})
    {
        box.setVisible (withBox);
        // The window's back buffer, in the layout it has on each platform.
        auto shown = tsr::test::imageIn (layout, juce::roundToInt (e.getWidth() * scale),
                                         juce::roundToInt (e.getHeight() * scale));
        paintWindow (shown, scale);
        paintWindow (shown, scale); // from the second whole paint on, the face keeps a picture

        // The framework's own paint of those parts over the face as it was, clipped to the
        // whole pixels they touch.
        auto expected = shown.createCopy();
        {
            juce::RectangleList<int> pixels;
            for (const auto& area : asked)
                pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer());
            juce::Graphics g (expected);
            g.reduceClipRegion (pixels);
            g.addTransform (juce::AffineTransform::scale (scale));
            e.paintEntireComponent (g, true);
        }

        for (const auto& area : asked)
            e.repaint (area);
        paintWindow (shown, scale);

        // At a scale off the whole pixels the framework's resampled images step from the start
        // of each run of a clip, so a part painted alone may differ by one step from the same
        // part painted in a larger paint: nothing more, and nowhere else.
        int differing = 0, apart = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
            {
                const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                differing += a != b ? 1 : 0;
                apart += std::abs (a.getRed() - b.getRed()) > 1 || std::abs (a.getGreen() - b.getGreen()) > 1 ||
                                 std::abs (a.getBlue() - b.getBlue()) > 1
                             ? 1
                             : 0;
            }
        const auto where = juce::String (tsr::test::nameOf (layout)) + ", scale " + juce::String (scale) +
                           (withBox ? " with the box" : "");
        EXPECT_EQ (apart, 0) << where;
        if (scale == std::round (scale))
            EXPECT_EQ (differing, 0) << where;
        else
            EXPECT_LT (differing, 2000) << "of some 520000 pixels painted again";
    }
    e.removeChildComponent (&box);
    window.removeChildComponent (&e);
}
} // namespace
