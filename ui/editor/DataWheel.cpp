#include "DataWheel.h"

#include "ui/look/MouseInput.h"
#include "ui/look/Painters.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float wheelNotchTurn = 0.13f; // how far one mouse-wheel notch visibly turns the wheel
// A drag of exactly n detents gives n, whatever rounding the summed angles carry.
constexpr float detentSlack = 1.0e-5f;
} // namespace

DataWheel::DataWheel() = default;

float DataWheel::angleOf (juce::Point<float> p) const
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    return std::atan2 (p.x - centre.x, centre.y - p.y);
}

void DataWheel::mouseDown (const juce::MouseEvent& e)
{
    lastAngle = angleOf (e.position);
    residual = 0.0f;
    held = true;
    pressHand = ui::handOf (e.source);
    if (onPress != nullptr)
        onPress();
}

void DataWheel::mouseDrag (const juce::MouseEvent& e)
{
    const float a = angleOf (e.position);
    float delta = a - lastAngle;
    // Crossing straight down flips atan2 by a whole turn: the shorter way round is the turn.
    if (delta > pi)
        delta -= 2.0f * pi;
    else if (delta < -pi)
        delta += 2.0f * pi;
    lastAngle = a;
    rotation += delta;
    residual += delta;
    const bool fine = ui::shiftHeld (e);
    while (std::abs (residual) >= detent - detentSlack)
    {
        const int d = residual > 0.0f ? 1 : -1;
        residual -= (float)d * detent;
        if (onTurn != nullptr)
            onTurn (d, fine);
    }
    repaint();
}

void DataWheel::mouseUp (const juce::MouseEvent&)
{
    held = false;
    if (onTurnEnd != nullptr)
        onTurnEnd();
}

void DataWheel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // One notch is one detent, whatever size the platform reports it as.
    const int d = ui::wheelDirection (wheel);
    if (d == 0)
        return;
    rotation += (float)d * wheelNotchTurn;
    if (onTurn != nullptr)
        onTurn (d, ui::shiftHeld (e));
    repaint();
}

void DataWheel::paint (juce::Graphics& g)
{
    const auto inner = getLocalBounds().toFloat().reduced (4.0f);
    const float side = std::min (inner.getWidth(), inner.getHeight());
    if (side <= 0.0f)
        return;
    const auto square = juce::Rectangle<float> (side, side).withCentre (inner.getCentre());
    const float cx = square.getCentreX(), cy = square.getCentreY();
    const auto towards = [cx, cy] (float angle, float distance)
    { return juce::Point<float> (cx + distance * std::sin (angle), cy - distance * std::cos (angle)); };

    // The well it sits in, and a faint lit lip under it.
    const auto well = square.expanded (2.5f);
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillEllipse (well);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawEllipse (well.translated (0.0f, 0.8f), 0.8f);
    ui::drawSoftShadow (g, square, side * 0.5f, std::max (0.05f * side, 2.0f), 0.5f);

    // The knurled rim: the ridges catch the light on one side as the wheel turns.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff121315), square.getTopLeft(),
                                             juce::Colour (0xff43474d), square.getBottomRight(), false));
    g.fillEllipse (square);
    const int ridges = side * 0.5f > 30.0f ? 64 : 36;
    for (int i = 0; i < ridges; ++i)
    {
        const float a = 2.0f * pi * (float)i / (float)ridges + rotation;
        const float alpha = (14.025f * std::cos (a + 0.8f) + 21.675f) / 255.0f;
        g.setColour (juce::Colours::white.withAlpha (alpha));
        g.drawLine (juce::Line<float> (towards (a, 0.43f * side), towards (a, 0.4925f * side)), 1.2f);
    }
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (square, 1.0f);

    // The hub with its soft highlight.
    const auto hub = juce::Rectangle<float> (0.8f * side, 0.8f * side).withCentre ({cx, cy});
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff34383d), hub.getY(),
                                                       juce::Colour (0xff1b1d20), hub.getBottom()));
    g.fillEllipse (hub);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.09f), cx - 0.18f * side,
                                             cy - 0.22f * side, juce::Colours::transparentWhite,
                                             cx + 0.12f * side, cy + 0.16f * side, true));
    g.fillEllipse (hub);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (hub, 0.8f);

    // The finger dimple shows where the wheel has turned to.
    const auto dimple =
        juce::Rectangle<float> (0.16f * side, 0.16f * side).withCentre (towards (rotation, 0.248f * side));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4f56), dimple.getTopLeft(),
                                             juce::Colour (0xff0b0c0e), dimple.getBottomRight(), false));
    g.fillEllipse (dimple);
}

} // namespace tsr
