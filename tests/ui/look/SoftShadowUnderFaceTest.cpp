// A shadow drawn under a face that covers it: leaving it out under the face's whole pixels
// must give exactly the picture of the full shadow with the face painted over it, at every
// pixel scale the editor runs at, for chamfered and rounded faces and at fractional positions.
#include "ui/look/Painters.h"

#include <gtest/gtest.h>

#include <array>

namespace soft_shadow_under_face_test
{
using namespace tsr::ui;

struct Case
{
    float scale;
    juce::Rectangle<float> face;
    float faceCorner;
    bool rounded;
};

juce::Image paint (const Case& c, bool underFace)
{
    juce::Image image (juce::Image::ARGB, 260, 200, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff6a6b6du));
    g.addTransform (juce::AffineTransform::scale (c.scale));
    if (underFace)
        drawSoftShadowUnderFace (g, c.face, 2.0f, 4.0f, 0.55f, c.faceCorner);
    else
        drawSoftShadow (g, c.face, 2.0f, 4.0f, 0.55f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff19191au), c.face.getY(),
                                                       juce::Colour (0xff0b0b0cu), c.face.getBottom()));
    if (c.rounded)
        g.fillRoundedRectangle (c.face, c.faceCorner);
    else
        g.fillPath (chamferedRectPath (c.face, c.faceCorner));
    return image;
}

TEST (SoftShadowUnderFaceTest, GivesThePictureOfTheWholeShadowUnderTheFace)
{
    const std::array<Case, 6> cases{{{1.0f, {20, 20, 180, 120}, 12.0f, false},
                                         {2.0f, {10, 10, 100, 70}, 12.0f, false},
                                         {0.6f, {30, 25, 300, 220}, 12.0f, false},
                                         {1.3f, {15.4f, 12.7f, 150.3f, 100.9f}, 8.0f, false},
                                         {0.75f, {21.5f, 17.25f, 250, 180}, 6.0f, true},
                                         {1.0f, {20, 20, 30, 20}, 12.0f, false}}};
    for (const auto& c : cases)
    {
        const auto expected = paint (c, false), drawn = paint (c, true);
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                differing += expected.getPixelAt (x, y) != drawn.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "scale " << c.scale << ", face " << c.face.toString();
    }
}

} // namespace soft_shadow_under_face_test
