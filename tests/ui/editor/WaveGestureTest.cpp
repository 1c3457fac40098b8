// The waveform's mouse with synthetic events: which flag a press grabs (7 pixels, loop flags
// first in the upper 35 % of the view), SHIFT re-anchoring, markers grabbed even at the deepest
// zoom, drags that become one undo step at release, zero-crossing snap only on drags and menus
// and never with ALT, pan against the drag of the pad's sound, clicks, the wheel and the
// context menus. The sample is a sine of period 100 frames, so its zero crossings lie every 50.
#include "SliceEditTestSupport.h"

#include <array>

namespace wave_gesture_test
{
using tsr::test::leftButton;
using tsr::test::rightButton;
using tsr::test::sineAsset;
using tsr::ui::SampleEditor;
using WaveGestureTest = tsr::test::SliceEditFixture;

// Sends synthetic presses, drags, releases, wheel turns and menu picks to the editor, then reads
// back what they changed: region values, markers, the visible range, the kind of drag and the
// names of the undo steps. The fixture's show() sets up the sample for a test, and xOf() turns a
// frame into an x position for the range in view, so it has to be called after any zoom. The 96000
// frames spread over the 800-pixel view make 120 frames a pixel, and many expected values below
// are pixels times 120.
constexpr int length = 96000;

// The left button flag has to be in the set too, because these modifiers replace the default ones
// of a press or drag.
juce::ModifierKeys withAlt()
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
}

TEST_F (WaveGestureTest, FlagsAreGrabbedWithin7Pixels)
{
    show (sineAsset (length, 100));
    set().start = 24000;
    set().end = 72000;
    // The range was written straight into the data, so the view's flags are brought up to date
    // before handleAt is asked about them.
    editor->updateWaveMarkers();
    const float s = xOf (24000), e = xOf (72000);
    struct Case
    {
        float x;
        int kind;
    };
    // The reach is exclusive: with the flags at x = 200 and x = 600, 206.9 still grabs the start
    // while 207.0 and 193.0 grab nothing.
    const std::array<Case, 6> cases{{
        {s, SampleEditor::dragRangeStart},
        {s + 6.9f, SampleEditor::dragRangeStart},
        {s + 7.0f, SampleEditor::dragNone},
        {s - 7.0f, SampleEditor::dragNone},
        {e - 6.5f, SampleEditor::dragRangeEnd},
        {e + 7.0f, SampleEditor::dragNone},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (editor->handleAt (c.x, 50.0f), c.kind) << c.x - s;
}

TEST_F (WaveGestureTest, LoopFlagsWinInTheUpperPart)
{
    show (sineAsset (length, 100), SampleEditor::trim, 10000, 80000);
    // Parameter 12 decides whether the loop is shown: 1 here, and 0 further down to take the loop
    // flags away.
    processor->padTable.setParam (0, 12, 1.0f);
    processor->padTable.setLoop (0, 10000, 50000);
    editor->updateWaveMarkers();
    const float h = (float)editor->getWaveform().getHeight();
    const float x = xOf (10000);
    // Loop start and trim start both stand on frame 10000, so only the height of the press can
    // decide between them.
    EXPECT_EQ (editor->handleAt (x, 0.34f * h), SampleEditor::dragLoopStart);
    EXPECT_EQ (editor->handleAt (x, 0.36f * h), SampleEditor::dragTrimStart);
    // The 35 % line settles ties and is no border: a loop flag with no trim flag near it is
    // grabbed low down as well, and the trim end, far from both loop flags, is grabbed near the
    // top.
    EXPECT_EQ (editor->handleAt (xOf (50000), 0.9f * h), SampleEditor::dragLoopEnd);
    EXPECT_EQ (editor->handleAt (xOf (80000) + 3.0f, 0.1f * h), SampleEditor::dragTrimEnd);

    // Without a loop shown the loop flags grab nothing.
    processor->padTable.setParam (0, 12, 0.0f);
    editor->updateWaveMarkers();
    EXPECT_EQ (editor->handleAt (xOf (50000), 0.1f * h), SampleEditor::dragNone);
}

// Each change of SHIFT makes the current pointer and value the new anchor. Traced from 9600: 10
// pixels give 10800, 8 pixels at an eighth of the speed add one pixel's worth for 10920, and the
// last 2 pixels at full speed end at 11160.
TEST_F (WaveGestureTest, ShiftReanchorsAFlagDrag)
{
    show (sineAsset (length, 100), SampleEditor::trim, 9600, 80000);
    const float perPixel = (float)length / (float)editor->getWaveform().getWidth(); // 120
    const float x = xOf (9600);
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier); // place exactly
    press (x, 150.0f, withAlt());
    drag (x + 10.0f, 150.0f, withAlt());
    EXPECT_EQ (editor->regionValue (0), 9600 + (int)(10 * perPixel));
    // ALT stays held along with SHIFT. Without it 10920 would be pulled to a zero crossing and the
    // exact comparisons would fail.
    const auto shift = juce::ModifierKeys (withAlt().getRawFlags() | juce::ModifierKeys::shiftModifier);
    drag (x + 10.0f, 150.0f, shift); // SHIFT pressed: no jump
    EXPECT_EQ (editor->regionValue (0), 9600 + (int)(10 * perPixel));
    drag (x + 18.0f, 150.0f, shift); // 8 pixels at 1/8 speed
    EXPECT_EQ (editor->regionValue (0), 9600 + (int)(11 * perPixel));
    // This event moves 2 pixels and drops SHIFT at once. The new anchor swallows those 2 pixels,
    // so the value stays and only the next move counts.
    drag (x + 20.0f, 150.0f, withAlt()); // SHIFT let go: no jump either
    EXPECT_EQ (editor->regionValue (0), 9600 + (int)(11 * perPixel));
    drag (x + 22.0f, 150.0f, withAlt()); // and full speed from there
    EXPECT_EQ (editor->regionValue (0), 9600 + (int)(13 * perPixel));
    release (x + 22.0f, 150.0f, withAlt());
    // Re-anchoring twice does not split the gesture: it is still a single undo step.
    EXPECT_EQ (steps(), juce::StringArray ("Trim"));
    EXPECT_EQ (editor->dragKind, SampleEditor::dragNone);
    EXPECT_EQ (data.focus.label, "Start A01") << "the DATA wheel takes the dragged value";
}

TEST_F (WaveGestureTest, SnapOnDragsAndMenusOnlyAndNeverWithAlt)
{
    // way, ALT held -> lands on a zero crossing
    struct Case
    {
        int way; // 0 drag, 1 menu, 2 typed, 3 wheel, 4 DATA wheel
        bool alt;
        bool snapped;
    };
    constexpr std::array<Case, 7> cases{{
        {0, false, true},
        {0, true, false},
        {1, false, true},
        {1, true, false},
        {2, false, false},
        {3, false, false},
        {4, false, false},
    }};
    for (const auto& c : cases)
    {
        show (sineAsset (length, 100), SampleEditor::trim, 0, 80000);
        // Frame 20023 lies 23 frames past the crossing at 20000, so a snapped value is a multiple
        // of 50 and an exact one is not.
        const int wanted = 20023;
        // ALT is set on the machine as well as in the mouse event, since the menu case presses
        // with a plain right button and picks its item without any modifiers.
        machine.modifiers =
            c.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        const auto mods = c.alt ? withAlt() : leftButton();
        auto& start = static_cast<tsr::ui::NudgeField&> (control ("START")).field();
        switch (c.way)
        {
            case 0:
                press (xOf (0), 150.0f, mods);
                // The drag starts exactly on the flag at frame 0 and covers 20023 / 120 = 166.86
                // pixels, so the unsnapped target is frame 20023.
                drag (xOf (0) + (float)wanted / 120.0f, 150.0f, mods);
                release (xOf (0) + (float)wanted / 120.0f, 150.0f, mods);
                break;
            case 1:
                press (xOf (wanted), 150.0f, rightButton());
                menuResult (1);
                break;
            case 2:
                start.onTextEntered (juce::String (wanted));
                break;
            case 3:
                // The start is put 441 frames short, at 19582, so that one nudge upwards brings it
                // to the wanted frame.
                editor->setRegionValue (0, wanted - 441, false);
                start.onNudge (1, false);
                break;
            default:
                editor->focusRegionValue (0);
                // The focused value is set as a share of the sample's length: 20023 / 96000 is
                // about 0.209.
                data.focus.set ((float)wanted / (float)length);
                break;
        }
        const int value = editor->regionValue (0);
        EXPECT_EQ (value % 50 == 0, c.snapped) << c.way << " " << c.alt << " " << value;
        // Snapping shifts a value by 25 frames at most when crossings lie 50 apart; 130 leaves
        // room for that or for about one pixel of 120 frames.
        EXPECT_NEAR (value, wanted, 130) << c.way;
        machine.modifiers = {};
    }
}

TEST_F (WaveGestureTest, MarkersAreGrabbedAtTheDeepestZoom)
{
    show (sineAsset (length, 100));
    markers ({40000});
    // At 25 pixels a frame the marker stands at x = 250 and the press at 247 falls within frame
    // 39999. Comparing whole frames would miss the marker, so the reach has to be measured in
    // pixels.
    editor->getWaveform().setVisibleRange (39990.0, 40022.0); // 32 frames over 800 pixels
    press (xOf (40000) - 3.0f);                               // 3 pixels away, in the frame before it
    EXPECT_EQ (editor->dragKind, SampleEditor::dragMarker);
    EXPECT_EQ (editor->getSelectedMarker(), 0);
    release (xOf (40000) - 3.0f);
    EXPECT_TRUE (steps().isEmpty()) << "a press that did not move records nothing";
}

// Ten moves of one pixel carry the marker 1200 frames to 41200, itself a zero crossing, so
// snapping cannot shift the result. A single undo has to take back all ten.
TEST_F (WaveGestureTest, AMarkerDragIsOneStep)
{
    show (sineAsset (length, 100));
    markers ({40000, 60000});
    const float x = xOf (40000);
    press (x);
    for (float d = 1.0f; d <= 10.0f; d += 1.0f)
        drag (x + d);
    release (x + 10.0f);
    EXPECT_EQ (set().markers[0], 40000 + 10 * 120);
    EXPECT_EQ (steps(), juce::StringArray ("Move marker"));
    processor->getUndoManager().undo();
    EXPECT_EQ (set().markers[0], 40000);
}

// The press lands one pixel beside the flag and that offset is kept: the flag travels by the
// pointer's 99 pixels to 11880 and does not jump under the pointer at 12000.
TEST_F (WaveGestureTest, RangeFlagDragIsOneChangeRange)
{
    show (sineAsset (length, 100));
    press (xOf (0) + 1.0f);
    EXPECT_EQ (editor->dragKind, SampleEditor::dragRangeStart);
    drag (xOf (0) + 50.0f);
    drag (xOf (0) + 100.0f);
    release (xOf (0) + 100.0f);
    EXPECT_EQ (set().start, 99 * 120);
    EXPECT_EQ (steps(), juce::StringArray ("Change range"));
}

// A move becomes a pad-sound drag when it goes more than 18 pixels up or down and more than twice
// as far as sideways: 19 against 9 passes, since 19 > 18, while 20 against 10 does not. Once a
// sideways move has started a pan, going 40 pixels down no longer changes it.
TEST_F (WaveGestureTest, PanOrPadSoundDrag)
{
    // the drags in order -> a pad-sound drag started, the view panned
    struct Case
    {
        std::vector<juce::Point<float>> moves;
        bool padDrag;
        bool panned;
    };
    const std::array<Case, 6> cases{{
        {{{0.0f, 19.0f}}, true, false},
        {{{0.0f, -19.0f}}, true, false},
        {{{0.0f, 18.0f}}, false, false},              // not beyond 18
        {{{9.0f, 19.0f}}, true, false},               // more than twice sideways
        {{{10.0f, 20.0f}}, false, true},              // not more than twice: a pan of 10
        {{{4.0f, 0.0f}, {4.0f, 40.0f}}, false, true}, // moved sideways first: stays a pan
    }};
    for (const auto& c : cases)
    {
        show (sineAsset (length, 100), SampleEditor::trim, 0, 80000);
        // Zoomed in with room on both sides, so that a pan can show; the trim flags at 0 and 80000
        // are out of view and cannot catch the press.
        editor->getWaveform().setVisibleRange (20000.0, 40000.0);
        // Cleared so that a message left by an earlier case cannot pass for a drag started in this
        // one.
        editor->setStatusText ({});
        const float x = 400.0f, y = 150.0f;
        press (x, y);
        EXPECT_EQ (editor->dragKind, SampleEditor::dragPan);
        for (const auto m : c.moves)
            drag (x + m.x, y + m.y);
        EXPECT_EQ (editor->getStatusText() ==
                       "Drop the sound of A01 on a pad (sample, region and settings are copied).",
                   c.padDrag);
        EXPECT_EQ (editor->getWaveform().getVisibleStart() != 20000.0, c.panned);
        release (x + c.moves.back().x, y + c.moves.back().y);
    }
}

TEST_F (WaveGestureTest, APanFollowsThePointer)
{
    show (sineAsset (length, 100), SampleEditor::trim, 0, 80000);
    editor->getWaveform().setVisibleRange (20000.0, 40000.0); // 25 frames a pixel
    press (400.0f, 150.0f);
    drag (402.0f, 150.0f);
    EXPECT_EQ (editor->getWaveform().getVisibleStart(), 20000.0) << "3 pixels or less: still a click";
    drag (440.0f, 150.0f);
    // Once the 3 pixels are passed the whole way from the press counts, not just the part beyond
    // them: 40 pixels to the right move the start back by 1000 frames to 19000.
    EXPECT_EQ (editor->getWaveform().getVisibleStart(), 20000.0 - 40 * 25.0);
    release (440.0f, 150.0f);
    EXPECT_TRUE (steps().isEmpty());
}

TEST_F (WaveGestureTest, WheelZoomsAroundThePointerAndScrolls)
{
    show (sineAsset (length, 100));
    auto& wave = editor->getWaveform();
    wave.setVisibleRange (20000.0, 40000.0);
    const float x = 200.0f; // frame 25000
    editor->waveWheel (at (x), tsr::test::wheel (0.5f));
    // Half a wheel unit scales the span by 0.8. Frame 25000 sits a quarter of the way in and stays
    // there, so the view becomes 21000 to 37000; the opposite turn scales by 1.25 and restores
    // 20000 frames.
    EXPECT_DOUBLE_EQ (wave.getVisibleEnd() - wave.getVisibleStart(), 16000.0);
    EXPECT_DOUBLE_EQ (wave.getVisibleStart() + x / 800.0 * 16000.0, 25000.0);
    editor->waveWheel (at (x), tsr::test::wheel (-0.5f));
    EXPECT_DOUBLE_EQ (wave.getVisibleEnd() - wave.getVisibleStart(), 20000.0);

    wave.setVisibleRange (20000.0, 40000.0);
    editor->waveWheel (at (x, 100.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)),
                       tsr::test::wheel (0.5f));
    // A full wheel unit scrolls a quarter of the span, so half a unit moves 2500 frames, to a
    // start of 17500.
    EXPECT_DOUBLE_EQ (wave.getVisibleStart(), 20000.0 - 0.5 * 20000.0 * 0.25) << "towards the start";
    wave.setVisibleRange (20000.0, 40000.0);
    editor->waveWheel (at (x), tsr::test::wheel (0.1f, -0.4f)); // mainly sideways
    // The larger sideways part wins over the 0.1 of zoom and scrolls 2000 frames to 22000. The
    // tolerance is there because 0.4f is not exact, unlike the 0.5 above.
    EXPECT_NEAR (wave.getVisibleStart(), 20000.0 + 0.4 * 20000.0 * 0.25, 0.001);
}

TEST_F (WaveGestureTest, ClicksAndDoubleClicks)
{
    show (sineAsset (length, 100));
    markers ({48000});
    // A press on a slice selects it and changes no data.
    press (xOf (20000));
    EXPECT_EQ (editor->dragKind, SampleEditor::dragSlice_);
    // The marker at 48000 cuts the range in two, and frame 20000 lies in the first slice.
    EXPECT_EQ (editor->getSelectedSlice(), 0);
    release (xOf (20000));
    EXPECT_TRUE (steps().isEmpty());
    // SHIFT pans in CHOP.
    press (xOf (20000), 100.0f, leftButton (true));
    EXPECT_EQ (editor->dragKind, SampleEditor::dragPan);
    release (xOf (20000));
    // A double-click adds a marker there.
    editor->waveDoubleClick (at (xOf (72000)));
    EXPECT_EQ (set().markers, (std::vector<int>{48000, 72000}));
    EXPECT_EQ (steps(), juce::StringArray ("Add marker"));
}

TEST_F (WaveGestureTest, RightClicks)
{
    show (sineAsset (length, 100));
    markers ({48000});
    // Two pixels beside the marker is within its reach, so the press need not hit it exactly.
    press (xOf (48000) + 2.0f, 100.0f, rightButton());
    EXPECT_TRUE (set().markers.empty()) << "a right-click on a marker deletes it";
    EXPECT_EQ (steps(), juce::StringArray ("Delete marker"));
    EXPECT_EQ (menuResult, nullptr) << "and opens no menu";

    markers ({48000});
    set().proposedMarkers = {30000};
    // While proposed markers are shown, a right-click on a real marker no longer deletes it but
    // opens the menu.
    press (xOf (48000), 100.0f, rightButton());
    ASSERT_NE (menuResult, nullptr);
    EXPECT_FALSE (menuItemEnabled (1)) << "Add marker here, with a proposal shown";
    EXPECT_TRUE (menuItemEnabled (2));
    EXPECT_EQ (set().markers, (std::vector<int>{48000}));

    set().proposedMarkers.clear();
    press (xOf (60000), 100.0f, rightButton());
    // Item 4 sets the range start to the frame that was clicked, 60000.
    menuResult (4);
    EXPECT_EQ (set().start, 60000);
    // The same menu answer is used again and still means frame 60000. That is now the range start
    // itself, which leaves no space before a new marker, so it is refused with a message and the
    // markers stay as they were.
    menuResult (1);
    EXPECT_EQ (set().markers, (std::vector<int>{48000}));
    EXPECT_EQ (editor->getStatusText(),
               "A marker needs at least 32 samples of space and must be inside the range.");
    // The test still holds the menu's callback after the editor is destroyed, so the callback has
    // to notice that its editor is gone before touching it.
    editor.reset();
    menuResult (5); // the editor is gone: nothing
}
} // namespace wave_gesture_test
