// The face kept as one picture. Painting the whole face (every key, wheel, page, the shadows and
// the grain) takes tens of milliseconds, and a window shown again, uncovered or moved asks for
// all of it although nothing changed. With the picture kept, such a paint only draws it; a
// repaint that a control or the tick asks for redraws that area of the picture first, so what
// shows is what painting the face directly would show.

#include "TSREditor.h"

namespace tsr
{
namespace
{
/** The picture of an opaque component. The first whole paint (the window opening) and paints of
    a part while there is no picture go straight to the screen: making the picture then would
    only add its cost to the opening. From the second whole paint on the picture is kept. */
class FacePicture : public juce::CachedComponentImage
{
public:
    explicit FacePicture (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto bounds = owner.getLocalBounds();
        const auto pixels = bounds * scale;
        if (picture.isNull() || picture.getBounds() != pixels)
        {
            picture = {};
            const bool whole = g.getClipBounds().contains (bounds);
            if (!whole || ++wholePaints < 2)
            {
                owner.paintEntireComponent (g, true);
                return;
            }
            picture = juce::Image (juce::Image::RGB, juce::jmax (1, pixels.getWidth()),
                                   juce::jmax (1, pixels.getHeight()), false);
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
                pixels.add ((area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds()));
            juce::Graphics pictureGraphics (picture);
            auto& context = pictureGraphics.getInternalContext();
            context.clipToRectangleList (pixels);
            context.addTransform (juce::AffineTransform::scale (scale));
            owner.paintEntireComponent (pictureGraphics, true);
            valid = bounds;
        }

        g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
        ui::drawImageInClip (
            g, picture,
            juce::AffineTransform::scale ((float)bounds.getWidth() / (float)picture.getWidth(),
                                          (float)bounds.getHeight() / (float)picture.getHeight()));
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
    juce::Component& owner;
    juce::Image picture;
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
    // The picture's first pixel is the editor's origin: the parts of the face kept as pictures
    // of their own line their pixels up with it.
    ui::markPixelRoot (*this);
}

} // namespace tsr
