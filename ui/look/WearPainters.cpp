/*
 * Paints the signs of age on a moulded panel: scratches, chips, chipped edges and screw heads.
 * Scratches and chips take their shape from the caller's TextureRandom, so the same generator
 * state and the same order of calls give the same wear; one draw more or less shifts what is
 * painted after it. drawScrew() instead derives its look from its index and owns a generator for
 * the dirt around it. Both scatterEdgeChips() and drawScrew() use drawChip() for their flakes.
 */
#include "ui/look/WearPainters.h"

#include <cmath>

namespace tsr::ui
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
}

void drawScratch (juce::Graphics& g, TextureRandom& random, juce::Point<float> start, float angle,
                  float length, float width, bool onCard)
{
    const juce::Point<float> d (std::cos (angle), std::sin (angle));
    const juce::Point<float> n (-std::sin (angle), std::cos (angle));
    // bow is the offset of the control point, up to 8% of the length to either side. The curve
    // itself swings out half as far, so a scratch of length 100 bends by at most 4.
    const float bow = (random.next() * 0.16f - 0.08f) * length;
    const float extraWidth = random.next() * 0.5f;

    juce::Path path;
    path.startNewSubPath (start);
    path.quadraticTo (start + d * (length * 0.5f) + n * bow, start + d * length);

    // width sets the opacity and not the thickness: 1 gives a shadow alpha of 0.45, and the limit
    // holds it at 1 from about 2.2 upward. The thickness of the stroke comes from extraWidth.
    g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, width * 0.45f)));
    g.strokePath (path, juce::PathStrokeType (1.05f + extraWidth),
                  juce::AffineTransform::translation (0.4f, 0.5f));

    // These colour literals have no alpha byte and would be invisible without withAlpha.
    const auto edge = onCard ? juce::Colour (0xe8e6e0u).withAlpha (juce::jlimit (0.0f, 1.0f, 0.55f * width))
                             : juce::Colour (0xa8a5a0u).withAlpha (juce::jlimit (0.0f, 1.0f, 0.48f * width));
    g.setColour (edge);
    g.strokePath (path, juce::PathStrokeType (0.55f + extraWidth));
}

void drawChip (juce::Graphics& g, TextureRandom& random, juce::Point<float> centre, float size,
               juce::Colour colour)
{
    const int points = 6 + (int)std::floor (4.0f * random.next());
    juce::Path chip;
    for (int i = 0; i < points; ++i)
    {
        // The jitter is at most a quarter radian each way. Even 9 points stand about 0.7 apart, so
        // neighbouring angles keep their order.
        const float angle = (float)i * twoPi / (float)points + (random.next() * 0.5f - 0.25f);
        const float radius = (0.45f + 0.55f * random.next()) * size;
        const float squash = 0.6f + 0.4f * random.next();
        const juce::Point<float> p (centre.x + std::cos (angle) * radius,
                                    centre.y + std::sin (angle) * radius * squash);
        if (i == 0)
            chip.startNewSubPath (p);
        else
            chip.lineTo (p);
    }
    chip.closeSubPath();

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillPath (chip, juce::AffineTransform::translation (0.3f, 0.4f));
    g.setColour (colour);
    g.fillPath (chip);
}

void scatterEdgeChips (juce::Graphics& g, TextureRandom& random, juce::Rectangle<float> r, int count,
                       float inset, juce::Colour colour, float maximumSize)
{
    for (int i = 0; i < count; ++i)
    {
        const int side = juce::jmin (3, (int)std::floor (4.0f * random.next()));
        // A draw of 0.25 becomes t = 0.5 * 0.5^2.2, about 0.11 along the side, and 0.75 becomes
        // about 0.89; 0.5 stays in the middle.
        const float u = random.next();
        // Pushed toward the corners, where a moulded edge chips first.
        const float t =
            u < 0.5f ? std::pow (2.0f * u, 2.2f) * 0.5f : 1.0f - std::pow (2.0f - 2.0f * u, 2.2f) * 0.5f;
        juce::Point<float> p;
        switch (side)
        {
            case 0:
                p = {r.getX() + t * r.getWidth(), r.getY() + inset};
                break;
            case 1:
                p = {r.getRight() - inset, r.getY() + t * r.getHeight()};
                break;
            case 2:
                p = {r.getX() + t * r.getWidth(), r.getBottom() - inset};
                break;
            default:
                p = {r.getX() + inset, r.getY() + t * r.getHeight()};
                break;
        }
        p.x += 2.0f * random.next() - 1.0f;
        p.y += 2.0f * random.next() - 1.0f;
        const float size = 0.5f + random.next() * (maximumSize - 0.5f);
        drawChip (g, random, p, size, colour);
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, int index)
{
    // The kind and the rotation come from two successive mixes of the index, so a screw keeps its
    // look between repaints and wherever it is placed.
    const auto b = mixBits ((std::uint32_t)index * 0x2545F491u + 0x9E3779C0u);
    const auto c = mixBits (b + 0x9E3779B9u);
    const int kind = juce::jmin (2, (int)std::floor (3.0f * unitFromBits (b)));
    const float rotation = twoPi * unitFromBits (c);
    const float r = radius;

    const auto head = juce::Rectangle<float> (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillEllipse (head.expanded (0.22f * r));

    juce::ColourGradient metal (juce::Colour (0xff9a9c9eu), head.getX(), head.getY(),
                                juce::Colour (0xff2e3032u), head.getRight(), head.getBottom(), false);
    metal.addColour (0.45, juce::Colour (0xff5e6163u));
    g.setGradientFill (metal);
    g.fillEllipse (head);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.drawEllipse (head.reduced (0.6f).translated (-0.2f, -0.3f), 0.5f);

    // The recess is built around the origin so that the rotation turns it in place before the move
    // to the screw's centre.
    juce::Path recess;
    if (kind == 0)
    {
        recess.addRectangle (-0.62f * r, -0.11f * r, 1.24f * r, 0.22f * r);
        recess.addRectangle (-0.11f * r, -0.62f * r, 0.22f * r, 1.24f * r);
    }
    else
    {
        const int corners = kind == 1 ? 6 : 12;
        for (int i = 0; i < corners; ++i)
        {
            const float angle = (float)i * twoPi / (float)corners;
            // The hexagon uses one radius; the star alternates between 0.52 r and 0.3 r over 12
            // corners, which makes six points.
            const float radiusHere = kind == 1 ? 0.48f * r : (i % 2 == 0 ? 0.52f * r : 0.3f * r);
            const juce::Point<float> p (std::sin (angle) * radiusHere, -std::cos (angle) * radiusHere);
            if (i == 0)
                recess.startNewSubPath (p);
            else
                recess.lineTo (p);
        }
        recess.closeSubPath();
    }
    const auto place = juce::AffineTransform::rotation (rotation).translated (centre);
    g.setColour (juce::Colour (0xff0b0c0du));
    g.fillPath (recess, place);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.strokePath (recess, juce::PathStrokeType (0.5f), place.translated (0.25f, 0.35f));

    TextureRandom random{c};
    const int flecks = juce::jmin (3, (int)std::floor (4.0f * random.next()));
    for (int i = 0; i < flecks; ++i)
    {
        // At 1.3 r the flecks are centred just outside the dark seat, which ends at 1.22 r.
        const float angle = twoPi * random.next();
        const juce::Point<float> at (centre.x + std::cos (angle) * 1.3f * r,
                                     centre.y + std::sin (angle) * 1.3f * r);
        drawChip (g, random, at, 0.5f + 0.9f * random.next(), juce::Colour (0x4b4946u).withAlpha (0.6f));
    }
}

} // namespace tsr::ui
