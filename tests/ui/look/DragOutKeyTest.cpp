// A drag-out key calls its owner once per press, as soon as the pointer has moved 7 whole
// design pixels from where it was pressed (the distance rounded first), and never again on
// the way back.
#include "ui/look/DragOutKey.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using tsr::ui::DragOutKey;

// The diagonal rows show that the length of the offset counts, not either axis alone: 5.8 would
// round to 6 by itself, but with 3 across the length rounds to 7. The value 6.5 has an exact float
// form, so those rows sit right on the tie, which must go up in both directions.
TEST (DragOutKey, DistanceIsRoundedToWholePixelsBeforeTheTest)
{
    struct Case
    {
        float dx, dy;
        bool far;
    };
    constexpr std::array<Case, 7> cases{{{6.4f, 0, false},
                                         {6.5f, 0, true},
                                         {0, -6.5f, true},
                                         {3.0f, 5.8f, true},  // 6.53
                                         {3.0f, 5.6f, false}, // 6.35
                                         {-7.0f, 0, true},
                                         {0, 0, false}}};
    for (const auto& c : cases)
        EXPECT_EQ (DragOutKey::isFarEnough ({c.dx, c.dy}), c.far) << c.dx << ", " << c.dy;
}

// Drives one key by calling its mouse handlers directly. The counter is not reset between presses,
// so each expectation on it is a running total for the test.
class DragOutKeyPress : public ::testing::Test
{
protected:
    DragOutKeyPress()
    {
        key.setBounds (0, 0, 120, 36);
        key.setVisible (true);
        key.onDragOut = [this] { ++fired; };
    }

    // The event carries the stored press point as its mouse-down position, so a press must have
    // set that first. The casts are needed because this method is const while the event takes
    // plain component pointers.
    juce::MouseEvent event (juce::Point<float> at) const
    {
        const auto now = juce::Time::getCurrentTime();
        return {juce::Desktop::getInstance().getMainMouseSource(),
                at,
                juce::ModifierKeys::leftButtonModifier,
                juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation,
                juce::MouseInputSource::defaultRotation,
                juce::MouseInputSource::defaultTiltX,
                juce::MouseInputSource::defaultTiltY,
                const_cast<DragOutKey*> (&key),
                const_cast<DragOutKey*> (&key),
                now,
                pressedAt,
                now,
                1,
                at != pressedAt};
    }

    void press (juce::Point<float> at)
    {
        // Must come before the event is built, which reads it as the mouse-down position.
        pressedAt = at;
        key.mouseDown (event (at));
    }

    // The offset counts from the press, not from the last move: 3 and then 6.4 leaves the pointer
    // 6.4 px away, not 9.4.
    void moveBy (float dx, float dy) { key.mouseDrag (event (pressedAt + juce::Point<float> (dx, dy))); }

    DragOutKey key{"MIDI"};
    juce::Point<float> pressedAt;
    int fired = 0;
};

TEST_F (DragOutKeyPress, FiresOnceAtSixAndAHalfPixelsNotAgainOnTheWayBack)
{
    press ({40, 18});
    moveBy (3, 0);
    moveBy (6.4f, 0);
    EXPECT_EQ (fired, 0) << "6.4 px rounds to 6";
    moveBy (6.5f, 0);
    EXPECT_EQ (fired, 1) << "6.5 px rounds to 7";
    // Back to the press point and out again within one press. A key that re-armed on the way back
    // would fire at 12 px.
    moveBy (0, 0);
    moveBy (12, 0);
    moveBy (-12, 3);
    EXPECT_EQ (fired, 1) << "once per press";

    press ({50, 18});
    moveBy (0, -7);
    EXPECT_EQ (fired, 2) << "a new press may fire again";
}

TEST_F (DragOutKeyPress, KeyWithoutHookStillCountsItsDrag)
{
    key.onDragOut = nullptr;
    press ({40, 18});
    moveBy (8, 0);
    // The hook arrives only after the 8 px move. The next move, 20 px, is far enough too, so a
    // zero count means the press was marked as spent without a hook to call.
    key.onDragOut = [this] { ++fired; };
    moveBy (20, 0);
    EXPECT_EQ (fired, 0) << "the drag was spent by the key without a hook";
}

TEST (DragOutKey, IsACreamKeyWithTheDragHandleBesideItsText)
{
    DragOutKey key ("DRAG MIDI");
    EXPECT_EQ (key.getStyle(), DragOutKey::cream);
    EXPECT_EQ (key.getLegendPlace(), DragOutKey::onCap);
    EXPECT_EQ (key.glyph, DragOutKey::dragHandle);
    EXPECT_EQ (key.getButtonText(), "DRAG MIDI");
}

} // namespace
