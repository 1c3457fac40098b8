// The slice strip: how many tiles a width holds, where the scrollbar's thumb sits, which tile a
// press hits, the wheel and the bar scrolling the row, a selected slice scrolled into view,
// a click playing and selecting, and the texts under the tiles.
#include "SliceTestSupport.h"
#include "ui/look/MouseEvents.h"

#include <array>

namespace slice_strip_test
{
using tsr::test::SliceFixture;
using Strip = tsr::ui::SampleEditor::SliceStrip;

class SliceStripTest : public SliceFixture
{
protected:
    Strip& strip() { return editor->getStrip(); }
};

TEST (SliceStripGeometry, OneTilePer104Pixels)
{
    // width -> tiles
    const std::array<std::pair<int, int>, 7> cases{
        {{312, 3}, {100, 1}, {0, 1}, {155, 1}, {157, 2}, {520, 5}, {800, 8}}};
    for (const auto& [width, tiles] : cases)
        EXPECT_EQ (Strip::tilesFor (width), tiles) << width;
}

TEST_F (SliceStripTest, ScrollAndThumbArithmetic)
{
    // slices, strip width -> tile width, most scroll, thumb width at rest
    struct Case
    {
        int slices, width;
        float tile, most, thumb;
    };
    const std::array<Case, 4> cases{{
        {3, 312, 104.0f, 0.0f, 308.0f},  // fits: the thumb fills the track
        {6, 312, 104.0f, 312.0f, 154.0f}, // twice as wide: half the track
        {40, 312, 104.0f, 3848.0f, 24.0f}, // never thinner than 24
        {2, 100, 100.0f, 100.0f, 48.0f},
    }};
    for (const auto& c : cases)
    {
        showEqual (c.slices, 1000);
        strip().setSize (c.width, 69);
        strip().setScroll (0.0f);
        EXPECT_FLOAT_EQ (strip().tileWidth(), c.tile) << c.slices;
        EXPECT_FLOAT_EQ (strip().maxScroll(), c.most) << c.slices;
        EXPECT_NEAR (strip().thumb().getWidth(), c.thumb, 0.01f) << c.slices;
        EXPECT_FLOAT_EQ (strip().thumb().getX(), 2.0f);
        strip().setScroll (1.0e6f);
        EXPECT_FLOAT_EQ (strip().getScroll(), c.most) << "clamped";
        if (c.most > 0.0f)
        {
            EXPECT_NEAR (strip().thumb().getRight(), strip().track().getRight(), 0.01f);
        }
    }
}

TEST_F (SliceStripTest, PressesHitTilesAndTheBar)
{
    showEqual (6, 1000);
    strip().setSize (312, 69);
    // x, y -> tile (-1 none)
    const std::array<std::array<float, 3>, 5> hits{
        {{{10.0f, 20.0f, 0.0f}}, {{103.0f, 20.0f, 0.0f}}, {{105.0f, 20.0f, 1.0f}}, {{311.0f, 20.0f, 2.0f}}}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (strip().tileAt (hits[i][0]), (int)hits[i][2]) << i;
    strip().setScroll (200.0f);
    EXPECT_EQ (strip().tileAt (10.0f), 2);
    EXPECT_EQ (strip().tileAt (311.0f), 4);

    // A press on the bar outside the thumb jumps there and holds the thumb under the pointer.
    strip().setScroll (0.0f);
    strip().mouseDown (tsr::test::mouseAt (strip(), {250.0f, 64.0f}));
    const float expected = (250.0f - 154.0f / 2.0f - 2.0f) / (308.0f - 154.0f) * 312.0f;
    EXPECT_NEAR (strip().getScroll(), juce::jlimit (0.0f, 312.0f, expected), 0.01f);
    strip().mouseDrag (tsr::test::mouseAt (strip(), {150.0f, 64.0f}));
    EXPECT_LT (strip().getScroll(), expected);
    strip().mouseUp (tsr::test::mouseAt (strip(), {150.0f, 64.0f}));

    strip().setScroll (100.0f);
    strip().mouseWheelMove (tsr::test::mouseAt (strip(), {50.0f, 20.0f}), {0.0f, 0.5f, false, false, false});
    EXPECT_FLOAT_EQ (strip().getScroll(), 20.0f);
    strip().mouseWheelMove (tsr::test::mouseAt (strip(), {50.0f, 20.0f}), {-0.25f, 0.0f, false, false, false});
    EXPECT_FLOAT_EQ (strip().getScroll(), 60.0f) << "the sideways wheel when the upright one rests";
}

TEST_F (SliceStripTest, ASelectedSliceIsScrolledIntoView)
{
    showEqual (10, 1000);
    strip().setSize (312, 69);
    // slice -> scroll after selecting it, starting from 0
    editor->selectSlice (5, false);
    EXPECT_FLOAT_EQ (strip().getScroll(), 6 * 104.0f - 312.0f);
    editor->selectSlice (1, false);
    EXPECT_FLOAT_EQ (strip().getScroll(), 104.0f);
    editor->selectSlice (2, false);
    EXPECT_FLOAT_EQ (strip().getScroll(), 104.0f) << "already in view";
}

// Another pool sample opened in CHOP starts at its first tile, wherever the last one's row
// was scrolled; the same sample opened again too.
TEST_F (SliceStripTest, OpeningASampleScrollsTheRowBackToItsStart)
{
    const auto first = showEqual (40, 1000);
    ASSERT_GT (strip().maxScroll(), 1000.0f);
    strip().setScroll (1000.0f);
    ASSERT_FLOAT_EQ (strip().getScroll(), 1000.0f);
    showEqual (30, 1200);
    EXPECT_FLOAT_EQ (strip().getScroll(), 0.0f);

    editor->openSample (first);
    strip().setScroll (500.0f);
    editor->openSample (first);
    EXPECT_FLOAT_EQ (strip().getScroll(), 0.0f);
}

TEST_F (SliceStripTest, AClickSelectsAndDuringClickPadsNamesTheSlice)
{
    showEqual (4, 1000);
    strip().setSize (312, 69);
    strip().mouseDown (tsr::test::mouseAt (strip(), {120.0f, 20.0f}));
    strip().mouseUp (tsr::test::mouseAt (strip(), {120.0f, 20.0f}));
    EXPECT_EQ (editor->getSelectedSlice(), 1);
    editor->startClickPads();
    strip().mouseDown (tsr::test::mouseAt (strip(), {230.0f, 20.0f}));
    strip().mouseUp (tsr::test::mouseAt (strip(), {230.0f, 20.0f}));
    EXPECT_EQ (editor->getStatusText(), "Click a pad for slice #3.");
    EXPECT_TRUE (editor->interceptPadPress (12));
    EXPECT_EQ (padPlays (12), (std::array<int, 3>{2000, 3000, 2}));
}

TEST_F (SliceStripTest, TheMenuPutsASliceOnAPad)
{
    showEqual (4, 1000);
    processor->padTable.setNumBanks (2);
    const auto menu = strip().buildMenu (2);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    EXPECT_EQ (items, (juce::StringArray{"Play", "Put on the selected pad (A01)", "Put on pad",
                                         "Click pads to assign from this slice...", "Zoom to slice"}));
    strip().handleMenu (2, 1000 + 17);
    EXPECT_EQ (padPlays (17), (std::array<int, 3>{2000, 3000, 2}));
    strip().handleMenu (3, 4);
    EXPECT_EQ (padPlays (0), (std::array<int, 3>{3000, 4000, 3}));
    strip().handleMenu (0, 2);
    EXPECT_EQ (editor->getAssignMode(), 1);
}

TEST_F (SliceStripTest, PadLabelsComeFromTheRefresh)
{
    showEqual (3, 1000);
    editor->assignSlice (1, 0);
    editor->assignSlice (1, 18);
    processor->padTable.setNumBanks (2);
    for (int i = 0; i < 10; ++i)
        editor->refresh();
    EXPECT_EQ (editor->getSlicePadLabels(), (std::map<int, juce::String>{{1, "A01 B03"}}));
}

} // namespace slice_strip_test
