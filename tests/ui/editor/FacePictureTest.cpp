// The editor's face kept as a picture: the window painted through it shows what the editor
// paints there directly, and the parts of the face asked again are painted into the picture in
// whole pixels, the grain laid straight onto them, and what the window then shows is what the
// framework paints over the old face within those pixels. Byte for byte, where the editor lies on
// the window's pixels and where the standalone window holds it between them, at (4, 30) units on
// a display of 125 % or 175 %; within a resampling step while the window is being resized.
//
//   window -> editor at (0, 0) or (4, 30) -> chassis, keys, pads, grain (and a box above them)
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
        // Where the window holds the editor: at its own origin (the plug-in's window), or below
        // the title bar and inside the border of the standalone's, between the pixels of a
        // display of 125 % (5, 37.5) or 175 % (7, 52.5).
        bool standalone;
        // While the window is being resized the relief is stretched from its last picture.
        bool resizing;
    };
    constexpr std::array<Case, 9> cases{{
        {1.0f, false, false, false},
        {1.5f, false, false, true},
        {1.5f, false, false, false},
        {1.0f, true, false, false},
        {2.0f, true, false, false},
        {1.25f, false, true, false},
        {1.75f, false, true, false},
        {1.25f, true, true, false},
        {1.0f, false, true, false},
    }};
    for (const auto layout : tsr::test::pixelLayouts)
        for (const auto& [scale, withBox, standalone, resizing] : cases)
        {
            const auto where = juce::String (tsr::test::nameOf (layout)) + ", scale " + juce::String (scale) +
                               (withBox ? " with the box" : "") +
                               (standalone ? " in the standalone's window" : "") +
                               (resizing ? " while resizing" : "");
            box.setVisible (withBox);
            if (resizing)
                e.resized();
            else
            {
                // The window at rest: the tick has the relief painted again at the new scale.
                machine.advance (1000.0);
                machine.tick();
            }
            const int border = standalone ? 4 : 0, titleBar = standalone ? 30 : 0;
            window.setSize (e.getWidth() + 2 * border, e.getHeight() + titleBar + border);
            e.setTopLeftPosition (border, titleBar);
            const auto size = (window.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
            // The pixels the editor covers whole: those it covers in part show the window's frame too.
            const auto covered = juce::RenderingHelpers::SoftwareRendererSavedState::getLargestIntegerWithin (
                e.getBounds().toFloat() * scale);
            /** The number of those pixels that differ, and of those that differ by more than one
                step of a channel. */
            const auto compare = [&covered] (const juce::Image& a, const juce::Image& b)
            {
                std::pair<int, int> counts;
                for (int y = covered.getY(); y < covered.getBottom(); ++y)
                    for (int x = covered.getX(); x < covered.getRight(); ++x)
                    {
                        const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                        counts.first += p != q ? 1 : 0;
                        counts.second += std::abs (p.getRed() - q.getRed()) > 1 ||
                                                 std::abs (p.getGreen() - q.getGreen()) > 1 ||
                                                 std::abs (p.getBlue() - q.getBlue()) > 1
                                             ? 1
                                             : 0;
                    }
                return counts;
            };
            /** The editor painted straight into the window's pixels (those clip holds), as the
                window paints a child that keeps no picture. */
            const auto paintDirectly = [&] (juce::Image& into, const juce::RectangleList<int>& clip)
            {
                juce::Graphics g (into);
                g.reduceClipRegion (clip);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (e.getBounds());
                g.setOrigin (e.getPosition());
                e.paintEntireComponent (g, false);
            };

            // The window's back buffer, in the layout it has on each platform.
            auto shown = tsr::test::imageIn (layout, size.getWidth(), size.getHeight());
            auto direct = tsr::test::imageIn (layout, size.getWidth(), size.getHeight());
            paintDirectly (direct, size);
            paintWindow (shown, scale);
            paintWindow (shown, scale); // from the second whole paint on, the face keeps a picture
            const auto whole = compare (shown, direct);
            EXPECT_EQ (whole.first, 0) << where << ", painted whole";

            // The framework's own paint of those parts over the face as it was, clipped to the
            // whole pixels they touch.
            auto expected = shown.createCopy();
            juce::RectangleList<int> pixels;
            for (const auto& area : asked)
                pixels.add (((area + e.getPosition()).toFloat() * scale).getSmallestIntegerContainer());
            paintDirectly (expected, pixels);

            for (const auto& area : asked)
                e.repaint (area);
            paintWindow (shown, scale);

            // While the relief is stretched from a picture of another scale, the framework's
            // resampled images step from the start of each run of a clip, so a part painted alone
            // may differ by one step from the same part painted in a larger paint: nothing more,
            // and nowhere else.
            const auto [differing, apart] = compare (shown, expected);
            EXPECT_EQ (apart, 0) << where;
            if (resizing)
                EXPECT_LT (differing, 2000) << where << ", of some 520000 pixels painted again";
            else
                EXPECT_EQ (differing, 0) << where << ", of " << covered.getWidth() * covered.getHeight()
                                         << " pixels";
        }
    e.removeChildComponent (&box);
    window.removeChildComponent (&e);
}
} // namespace
