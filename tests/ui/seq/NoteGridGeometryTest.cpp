// Where the note grid puts things, in small mode (the SEQ page) and large mode (the edit
// layer), and which beats it shows: the default view, the view rules and zoom's limits.

#include "SeqTestSupport.h"

#include <array>

namespace tsr::test
{
namespace
{

using NoteGridGeometry = SeqFixture;

// The note area is what the fixed parts leave over. In small mode 522 - 112 - 3 gives the width
// 407 and 256 - 18 - 3 the height 235, or 225 with the scrollbar. A grid of 100 by 30 is narrower
// than its label column, so the left edge stops at 97 and the width is 0, never negative.
TEST_F (NoteGridGeometry, NoteAreaLanesAndNotesInBothModes)
{
    struct Case
    {
        bool large;
        int bars, width, height;
        juce::Rectangle<float> area;
        bool scrollable;
    };
    // Inset 3; label column 150 / 112; ruler 22 / 15; scrollbar 13 / 10 when the view is
    // shorter than the pattern (the default view of 4 bars is 2 bars in small mode).
    const std::array cases{
        Case{false, 1, 522, 256, {112.0f, 18.0f, 407.0f, 235.0f}, false},
        Case{false, 4, 522, 256, {112.0f, 18.0f, 407.0f, 225.0f}, true},
        Case{true, 4, 832, 570, {150.0f, 25.0f, 679.0f, 542.0f}, false},
        Case{true, 8, 832, 570, {150.0f, 25.0f, 679.0f, 529.0f}, true},
        Case{false, 1, 100, 30, {97.0f, 18.0f, 0.0f, 9.0f}, false},
    };
    for (const auto& c : cases)
    {
        pattern().bars.store (c.bars);
        grid.large = c.large;
        grid.setBounds (0, 0, c.width, c.height);
        // The view has to be worked out anew after the mode, the bars and the bounds are set,
        // because whether it is shorter than the pattern decides if the scrollbar takes height
        // from the note area.
        grid.followDefaultView = true;
        grid.resetView();
        grid.clampView();
        EXPECT_EQ (grid.isScrollable(), c.scrollable) << c.large << " " << c.bars;
        EXPECT_EQ (grid.noteArea(), c.area) << c.large << " " << c.bars;
    }

    // Lanes, beats and a note's box in the small page grid.
    pattern().bars.store (1);
    grid.large = false;
    grid.setBounds (0, 0, 522, 256);
    grid.resetView();
    const float laneHeight = 235.0f / 16.0f;
    EXPECT_FLOAT_EQ (grid.laneHeight(), laneHeight);
    EXPECT_EQ (grid.yToLane (18.0f), 0);
    EXPECT_EQ (grid.yToLane (18.0f + laneHeight * 3.5f), 3);
    // A point above or below the lanes gives the nearest lane, so a drag that leaves the grid
    // still yields a row from 0 to 15.
    EXPECT_EQ (grid.yToLane (-50.0f), 0);
    EXPECT_EQ (grid.yToLane (900.0f), 15);
    EXPECT_DOUBLE_EQ (grid.xToBeat (112.0f), 0.0);
    EXPECT_DOUBLE_EQ (grid.xToBeat (112.0f + 407.0f / 2.0f), 2.0);
    // A note at tick 960 starts a quarter of the way into the 4 beats shown, and 480 ticks fill an
    // eighth of the width. The box stands 1.5 px inside its lane at top and bottom. One tick would
    // be about 0.1 px wide, hence the minimum width.
    const auto box = grid.noteBounds (2, {960, 480, 100, false});
    EXPECT_FLOAT_EQ (box.getX(), 112.0f + 407.0f / 4.0f);
    EXPECT_FLOAT_EQ (box.getWidth(), 407.0f / 8.0f);
    EXPECT_FLOAT_EQ (box.getY(), 18.0f + 2 * laneHeight + 1.5f);
    EXPECT_FLOAT_EQ (box.getHeight(), laneHeight - 3.0f);
    EXPECT_FLOAT_EQ (grid.noteBounds (0, {0, 1, 100, false}).getWidth(), 3.0f) << "at least 3 px wide";
}

// The default view is the shorter of the pattern and a limit of 2 bars in small mode or 4 in large
// mode. The limit counts bars, not beats: 3 bars of 3 beats show 6 beats when small, but all 9
// when large. Switching the panel must apply this without a refresh.
TEST_F (NoteGridGeometry, DefaultViewsFollowTheModeAndThePattern)
{
    struct Case
    {
        bool large;
        int bars;
        double beatsPerBar, viewLength;
    };
    constexpr std::array cases{
        Case{false, 1, 4.0, 4.0},   Case{true, 1, 4.0, 4.0},  Case{false, 999, 4.0, 8.0},
        Case{true, 999, 4.0, 16.0}, Case{false, 3, 3.0, 6.0}, Case{true, 3, 3.0, 9.0},
    };
    for (const auto& c : cases)
    {
        processor.sequencerModel.beatsPerBar.store (c.beatsPerBar);
        pattern().bars.store (c.bars);
        panel.setExpanded (c.large);
        EXPECT_DOUBLE_EQ (grid.viewStart, 0.0);
        EXPECT_DOUBLE_EQ (grid.viewLength, c.viewLength) << c.large << " " << c.bars;
    }
}

// Two bars are 8 beats. Shrinking by two thirds reaches 0.25 at the ninth call, and the further
// calls must not let the centre drift from beat 4. Growing again meets the pattern's 8 beats,
// where the only possible start is 0.
TEST_F (NoteGridGeometry, ZoomStopsAtAQuarterBeatAndAtTheWholePattern)
{
    pattern().bars.store (2);
    grid.showDefaultView();
    for (int i = 0; i < 20; ++i)
        grid.zoom (2.0 / 3.0);
    EXPECT_DOUBLE_EQ (grid.viewLength, 0.25);
    EXPECT_NEAR (grid.viewStart + grid.viewLength / 2.0, 4.0, 1e-9) << "the centre stays";
    EXPECT_FALSE (grid.followDefaultView);
    for (int i = 0; i < 20; ++i)
        grid.zoom (1.5);
    EXPECT_DOUBLE_EQ (grid.viewLength, 8.0);
    EXPECT_DOUBLE_EQ (grid.viewStart, 0.0);

    // In and out again returns to the same length when no limit was met.
    grid.viewStart = 1.0;
    // The view from beat 1 to 4 shrinks to 1.5 to 3.5 around its centre 2.5 and grows back to
    // where it was.
    grid.viewLength = 3.0;
    grid.zoom (2.0 / 3.0);
    grid.zoom (1.5);
    EXPECT_NEAR (grid.viewLength, 3.0, 1e-12);
    EXPECT_NEAR (grid.viewStart, 1.0, 1e-12);
}

// The view of 8 beats from 24 ends at beat 32, the end of 8 bars. With 6 bars the pattern ends at
// 24, so the view keeps its length and slides back to start at 16.
TEST_F (NoteGridGeometry, ShorteningThePatternPullsTheViewBack)
{
    pattern().bars.store (8);
    grid.refresh();
    grid.fitPattern();
    grid.zoom (0.25); // 8 beats around the centre
    grid.viewStart = 24.0;
    grid.refresh();
    pattern().bars.store (6);
    grid.refresh();
    EXPECT_DOUBLE_EQ (grid.viewStart + grid.viewLength, 24.0) << "the view ends at the new end";

    // While the default view is followed, a change of length resets the view instead of sliding
    // it. With 12 beats, sliding from 8 would stop at 4, but the expected start is 0.
    grid.showDefaultView();
    grid.viewStart = 8.0;
    pattern().bars.store (3);
    grid.refresh();
    EXPECT_DOUBLE_EQ (grid.viewStart, 0.0) << "following the default view";
    EXPECT_DOUBLE_EQ (grid.viewLength, 8.0);
}

// The notes cover ticks 0 to 960 and 480 to 1440, so beat 0.75, tick 720, lies in both and the one
// drawn last wins. Its right edge counts as a grip for changing the length, which a point well
// inside the note must not report.
TEST_F (NoteGridGeometry, HitsFindTheTopNoteAndItsRightEdge)
{
    add (0, 0, 960);
    const int top = add (0, 480, 960);
    const auto hit = grid.hitTestNote (at (0.75, 0));
    ASSERT_TRUE (hit.found);
    EXPECT_EQ (hit.slot, top) << "the later note is drawn on top";
    EXPECT_FALSE (hit.rightEdge);
    const auto box = grid.noteBounds (0, {480, 960, 100, false});
    EXPECT_TRUE (grid.hitTestNote ({box.getRight() - 2.0f, box.getCentreY()}).rightEdge);
    EXPECT_FALSE (grid.hitTestNote (at (2.5, 0)).found);
    EXPECT_FALSE (grid.hitTestNote (at (0.75, 1)).found);
    EXPECT_FALSE (grid.hitTestNote ({50.0f, at (0.75, 0).y}).found) << "the label column is no note";
}

} // namespace
} // namespace tsr::test
