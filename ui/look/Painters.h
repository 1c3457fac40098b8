#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

// The cheap painters every widget and panel calls. They draw in the graphics context's
// current coordinates, take their colours from the palette and keep no state.

/** A legend printed on the chassis: typeface 1 at 1.1 x height, one line, no ellipsis, with a
    faint dark shadow 0.7 px below when the colour is light. */
void drawPrintedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification, float height, juce::Colour colour);

/** The rectangle with 45-degree cut corners; the chamfer is limited to half the shorter side,
    a negative one gives a plain rectangle. */
juce::Path chamferedRectPath (juce::Rectangle<float> r, float chamfer);

/** A soft drop shadow under a rounded shape: six widening layers and a contact edge. */
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float spread, float strength);

/** drawSoftShadow under a face that is painted next, opaque over r but for corners cut or
    rounded by up to faceCorner: the layers are left out where that face will cover whole
    pixels, which is nearly all of a large face, so the picture is the same at a fraction of
    the filling. */
void drawSoftShadowUnderFace (juce::Graphics& g, juce::Rectangle<float> r, float corner, float spread,
                              float strength, float faceCorner);

/** The dark recess in which a key cap sits. */
void drawKeyWell (juce::Graphics& g, juce::Rectangle<float> r, float corner);

/** A filled triangle in a box; direction 0 up, 1 right, 2 down, 3 left. */
void drawArrowGlyph (juce::Graphics& g, juce::Rectangle<float> box, int direction, juce::Colour colour);

/** A sunken field with shaded top and left edges; deep gives the darker, wider shades. */
void drawInsetField (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill, bool deep);

/** A round LED lamp in its bezel, lit with a halo or dark. */
void drawLed (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit);

/** The perceived brightness of a colour, 0..1. */
float perceivedBrightness (juce::Colour colour) noexcept;

} // namespace tsr::ui
