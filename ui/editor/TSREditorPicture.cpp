// The face kept as one picture. Painting the whole face (every key, wheel, page, the shadows and
// the grain) takes tens of milliseconds, and a window shown again, uncovered or moved asks for
// all of it although nothing changed. With the picture kept, such a paint only draws it; a
// repaint that a control or the tick asks for redraws that area of the picture first, so what
// shows is what painting the face directly would show.

#include "TSREditor.h"

#include <cmath>
#include <vector>

namespace tsr
{
namespace
{
/** How the window paints a component when it paints itself whole, from its first pixel, at
    scale pixels per unit of the component: the window's scale, then each ancestor's place (and
    transform) in the one above it, composed as the framework composes them on its way down.
    Drawn with the same numbers, the face comes out the same wherever it lies on the window's
    pixels: the renderer's rounding follows where a shape lies in the pixels, not only how far
    it lies between two of them (a curve cut into straight pieces, a gradient's table, a line of
    text set on the nearest row with halves going to the even one). */
juce::AffineTransform wholeWindowTransform (const juce::Component& component, float scale)
{
    std::vector<const juce::Component*> chain;
    float chainScale = 1.0f;
    for (const auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        chain.push_back (c);
        if (c->isTransformed())
            chainScale *= std::sqrt (std::abs (c->getTransform().getDeterminant()));
    }
    auto t = juce::AffineTransform::scale (scale / chainScale);
    for (auto c = chain.rbegin(); c != chain.rend(); ++c)
    {
        if ((*c)->isTransformed())
            t = (*c)->getTransform().followedBy (t);
        t = juce::AffineTransform::translation ((*c)->getPosition().toFloat()).followedBy (t);
    }
    return t;
}

/** The picture of an opaque component. The first whole paint (the window opening) and paints of
    a part while there is no picture go straight to the screen: making the picture then would
    only add its cost to the opening. From the second whole paint on the picture is kept.

    The picture is the window's pixels from the window's first one to the component's last: it
    is painted as the window paints the component when it paints itself whole, and copied onto
    the window's pixels wherever a paint's pixels begin, never resampled. Where the window holds
    the component between pixels (the standalone's holds the editor at (4, 30) units, (5, 37.5)
    pixels at 125 %) that is what a whole paint of the window shows there. Its pixels that the
    component covers in part hold it over black (they show the window's frame too, which the
    component does not paint); the pixels it does not cover are never painted nor drawn. */
class FacePicture : public juce::CachedComponentImage
{
public:
    explicit FacePicture (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override
    {
        const auto bounds = owner.getLocalBounds();
        const auto toWindow =
            wholeWindowTransform (owner, g.getInternalContext().getPhysicalPixelScaleFactor());
        if (picture.isNull() || toWindow != toPicture)
        {
            picture = {};
            const bool whole = g.getClipBounds().contains (bounds);
            if (!whole || ++wholePaints < 2)
            {
                owner.paintEntireComponent (g, true);
                return;
            }
            const auto covered = inPicture (bounds, toWindow);
            picture = juce::Image (juce::Image::RGB, juce::jmax (1, covered.getRight()),
                                   juce::jmax (1, covered.getBottom()), true);
            toPicture = toWindow;
            valid.clear();
        }

        if (!valid.containsRectangle (bounds))
        {
            // What is stale, in whole pixels of the picture: a pixel that a stale area only
            // touches is painted again whole, as a fresh picture would have it.
            juce::RectangleList<int> stale (bounds);
            stale.subtract (valid);
            juce::RectangleList<int> pixels;
            for (const auto& area : stale)
                pixels.add (inPicture (area, toPicture).getIntersection (picture.getBounds()));
            juce::Graphics pictureGraphics (picture);
            auto& context = pictureGraphics.getInternalContext();
            context.clipToRectangleList (pixels);
            context.addTransform (toPicture);
            owner.paintEntireComponent (pictureGraphics, true);
            valid = bounds;
        }

        g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
        ui::drawImageInClip (g, picture, toPicture.inverted());
    }

    bool invalidateAll() override
    {
        valid.clear();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        valid.subtract (area);
        return true;
    }

    void releaseResources() override { picture = {}; }

private:
    /** The window's pixels that an area of the component touches. */
    static juce::Rectangle<int> inPicture (juce::Rectangle<int> area, const juce::AffineTransform& toWindow)
    {
        return area.toFloat().transformedBy (toWindow).getSmallestIntegerContainer();
    }

    juce::Component& owner;
    juce::Image picture;
    juce::AffineTransform toPicture; // from the component's units to the picture's pixels
    juce::RectangleList<int> valid;
    int wholePaints = 0;
};
} // namespace

void TSREditor::keepFaceAsPicture()
{
    // The editor fills its whole area (paint), so the picture needs no alpha and nothing below
    // the editor has to be painted first.
    setOpaque (true);
    setCachedComponentImage (new FacePicture (*this));
}

} // namespace tsr
