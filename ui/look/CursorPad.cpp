/*
 * Paints a cross-shaped key and turns presses on it into directions that repeat while held.
 * mouseDown asks directionAt for the arm, reports the hold and the first press, and asks for one
 * delayed call; repeat then asks for the next one each time it runs, until mouseUp clears the
 * state. paint reads pressedDirection too, so mouseDown and mouseUp both repaint after changing
 * it.
 */
#include "ui/look/CursorPad.h"

#include "ui/look/HardwareButton.h"
#include "ui/look/MouldTextures.h"
#include "ui/look/Painters.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
/** The cross of the pad over a square: arms 0.36 of the side wide. */
juce::Path crossPath (juce::Rectangle<float> sq)
{
    const float x = sq.getX(), y = sq.getY(), s = sq.getWidth();
    // a and b bound the upright arm, c and d the level one: for a side of 100 they lie 32 and 68
    // from the left or top edge.
    const float a = x + 0.32f * s, b = x + 0.68f * s, c = y + 0.32f * s, d = y + 0.68f * s;
    juce::Path p;
    p.startNewSubPath (a, y);
    p.lineTo (b, y);
    p.lineTo (b, c);
    p.lineTo (x + s, c);
    p.lineTo (x + s, d);
    p.lineTo (b, d);
    p.lineTo (b, y + s);
    p.lineTo (a, y + s);
    p.lineTo (a, d);
    p.lineTo (x, d);
    p.lineTo (x, c);
    p.lineTo (a, c);
    p.closeSubPath();
    return p;
}

// Screen y grows downwards, so up is a negative y. A value outside 0 to 2 counts as left.
juce::Point<float> towards (int direction, float distance) noexcept
{
    switch (direction)
    {
        case 0:
            return {0.0f, -distance};
        case 1:
            return {distance, 0.0f};
        case 2:
            return {0.0f, distance};
        default:
            return {-distance, 0.0f};
    }
}
} // namespace

CursorPad::CursorPad()
{
    setTooltip ("CURSOR: move between fields / pads (hold to repeat).");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Rectangle<float> CursorPad::square() const noexcept
{
    const auto area = getLocalBounds().toFloat().reduced (4.0f);
    // The pad stays square and centred in any bounds: 70 by 50 leaves 62 by 42 after the margin,
    // so the side is 42. Bounds too small for the margin give 0, which directionAt and paint both
    // check.
    const float side = std::max (0.0f, std::min (area.getWidth(), area.getHeight()));
    return area.withSizeKeepingCentre (side, side);
}

int CursorPad::directionAt (juce::Point<float> position) const noexcept
{
    const auto sq = square();
    const float side = sq.getWidth();
    if (side <= 0.0f || !sq.expanded (3.0f).contains (position))
        return -1;
    const float dx = position.x - sq.getCentreX(), dy = position.y - sq.getCentreY();
    // The dead zone is a square, so both distances must be small: with a side of 100, an offset of
    // (5, 8) means no direction, but (5, 12) means down.
    if (std::abs (dx) < 0.09f * side && std::abs (dy) < 0.09f * side)
        return -1;
    // The larger offset picks the axis; an exact diagonal goes to up or down.
    if (std::abs (dx) > std::abs (dy))
        return dx > 0.0f ? 1 : 3;
    return dy > 0.0f ? 2 : 0;
}

void CursorPad::mouseDown (const juce::MouseEvent& e)
{
    pressedDirection = directionAt (e.position);
    // A press that hits no arm leaves held false, so mouseUp does not send an onRelease without a
    // matching onHold.
    held = pressedDirection >= 0;
    repaint();
    repeatCall.reset();
    if (!held)
        return;
    if (onHold != nullptr)
        onHold (pressedDirection);
    if (onPress != nullptr)
        onPress (pressedDirection);
    // Asked for after onPress has returned, so the first delay counts from the end of its work.
    repeatCall = EditorEnvironment::current().callAfter (firstRepeatMs, [this] { repeat(); });
}

void CursorPad::repeat()
{
    // A call that runs after the key was let go does nothing and asks for no further one.
    if (!held || pressedDirection < 0)
        return;
    // The next repeat is asked for before the press is answered: onPress may do anything,
    // the call it replaces is the one running now.
    auto next = EditorEnvironment::current().callAfter (repeatMs, [this] { repeat(); });
    const int direction = pressedDirection;
    if (onPress != nullptr)
        onPress (direction);
    // If onPress led to a release or to another arm, next is not kept and goes away with this
    // scope, so the old direction does not go on repeating.
    if (held && pressedDirection == direction)
        repeatCall = std::move (next);
}

void CursorPad::mouseUp (const juce::MouseEvent&)
{
    // Remembered before the state is cleared, so onRelease runs last and finds the pad already at
    // rest.
    const bool wasHeld = held;
    held = false;
    repeatCall.reset();
    pressedDirection = -1;
    repaint();
    if (wasHeld && onRelease != nullptr)
        onRelease();
}

void CursorPad::paint (juce::Graphics& g)
{
    const auto sq = square();
    const float side = sq.getWidth();
    if (side <= 0.0f)
        return;
    // The pad is a cream key.
    const auto colours = HardwareButton::capColours (HardwareButton::cream);

    // The height of the cap over its skirt, in proportion to the pad within limits: a side of 60
    // gives 2.1, 40 gives 1.5 and 100 gives 3.
    const float lift = juce::jlimit (1.5f, 3.0f, 0.035f * side);
    const auto cross = crossPath (sq);
    auto shifted = [&cross] (float dy)
    {
        auto p = cross;
        p.applyTransform (juce::AffineTransform::translation (0.0f, dy));
        return p;
    };
    // The cap goes up by half of lift and the skirt down by half, so the key stays centred on the
    // square.
    const auto lifted = shifted (-lift * 0.5f);

    // Groove, engraved light edge and the shadows.
    g.setColour (juce::Colour (0xff6e6e68).withAlpha (0.85f));
    g.strokePath (cross, juce::PathStrokeType (3.6f));
    g.setColour (juce::Colours::white.withAlpha (0.4f));
    g.strokePath (shifted (2.6f), juce::PathStrokeType (0.8f));
    g.setColour (juce::Colours::black.withAlpha (0.09f));
    // Three faint fills at growing offsets overlap, so the shadow is darkest next to the key and
    // fades downwards.
    for (const float dy : {2.7f, 1.8f, 0.9f})
        g.fillPath (shifted (dy));

    // Skirt, then the cap.
    g.setColour (colours.skirt);
    g.fillPath (shifted (lift * 0.5f));
    {
        juce::ColourGradient body (colours.top.brighter (0.05f), 0.0f, sq.getY(), colours.face, 0.0f,
                                   sq.getBottom(), false);
        body.addColour (0.4, colours.top);
        g.setGradientFill (body);
        g.fillPath (lifted);
        g.setGradientFill (juce::ColourGradient (
            juce::Colours::white.withAlpha (0.16f), sq.getX() + 0.25f * side, sq.getY() + 0.2f * side,
            juce::Colours::transparentWhite, sq.getRight(), sq.getBottom(), true));
        g.fillPath (lifted);
        drawMouldTexture (g, lifted, false, 1.0f, {});
    }

    const juce::Point<float> centre (sq.getCentreX(), sq.getCentreY() - lift * 0.5f);
    if (pressedDirection >= 0)
    {
        // The pressed arm beyond 0.18 of the side from the centre sinks a little.
        const float r = 0.18f * side;
        juce::Rectangle<float> arm;
        switch (pressedDirection)
        {
            case 0:
                // The rectangle starts lift above the square because the cap is drawn raised; the
                // clip to the cap's outline below trims it to the arm.
                arm = {sq.getX(), sq.getY() - lift, side, centre.y - r - sq.getY() + lift};
                break;
            case 1:
                arm = {centre.x + r, sq.getY() - lift, sq.getRight() - centre.x - r, side + lift};
                break;
            case 2:
                arm = {sq.getX(), centre.y + r, side, sq.getBottom() - centre.y - r};
                break;
            default:
                arm = {sq.getX(), sq.getY() - lift, centre.x - r - sq.getX(), side + lift};
                break;
        }
        // Restores the clip at the end of this block, or the edges and arrows would be cut to the
        // cap as well.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (lifted);
        g.setColour (juce::Colours::black.withAlpha (0.1f));
        g.fillRect (arm);
    }

    // Edges.
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // The light line lies 0.7 px below the cap's outline and is drawn first, so the dark outline
    // stays whole on top of it.
    g.strokePath (shifted (0.7f - lift * 0.5f), juce::PathStrokeType (0.8f));
    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.strokePath (lifted, juce::PathStrokeType (0.8f));
    g.strokePath (shifted (lift * 0.5f), juce::PathStrokeType (0.6f));

    // The centre dimple.
    const float dimple = 0.1656f * side;
    // The gradient spans the whole pad, not the dimple, so the dimple shows only its middle part,
    // a gentle change from darker to lighter.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.16f), 0.0f, sq.getY(),
                                             juce::Colours::white.withAlpha (0.35f), 0.0f, sq.getBottom(),
                                             false));
    g.fillEllipse (juce::Rectangle<float> (dimple, dimple).withCentre (centre));

    // The arrows.
    const float box = 0.144f * side;
    for (int direction = 0; direction < 4; ++direction)
    {
        // The pressed arm's arrow moves down by 0.8 px whatever its direction, since the arm sinks
        // rather than slides.
        auto at = centre + towards (direction, 0.34f * side);
        if (direction == pressedDirection)
            at.y += 0.8f;
        drawArrowGlyph (g, juce::Rectangle<float> (box, box).withCentre (at), direction,
                        colours.ink.withAlpha (0.85f));
    }
}

} // namespace tsr::ui
