// The sequencer layer borrows the sequencer page and gives it back where it was: to the chassis,
// at its old place among the chassis' children (so below the overlays), with the page bounds,
// scaled with the chassis. Showing a page or the sample editor closes the layer.
#include "EditorTestSupport.h"

#include <array>

namespace
{
class SeqLayerTest : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        settings().setProperty ("scale", 0.75f, nullptr);
        open();
    }
};

TEST_F (SeqLayerTest, ClosedAtThreeQuartersThePanelIsBackWhereItWas)
{
    auto& e = *editor;
    ASSERT_EQ (e.getWidth(), 1050);
    e.showPage (2);
    auto& panel = e.getSeqPanel();
    auto* home = panel.getParentComponent();
    ASSERT_EQ (home, &e.getChassis());
    const int index = home->getIndexOfChildComponent (&panel);
    const auto bounds = panel.getBounds();
    const auto onEditor = e.getLocalArea (&panel, panel.getLocalBounds());

    e.showSeqEditor (true);
    EXPECT_TRUE (e.isSeqEditorShown());
    EXPECT_EQ (panel.getParentComponent(), &e.getSeqLayer());
    EXPECT_TRUE (panel.isExpanded());
    EXPECT_EQ (panel.getBounds(), e.getSeqLayer().getLocalBounds());
    EXPECT_EQ (e.getSeqLayer().getBounds(), e.getSampleEditor().getBounds());
    EXPECT_TRUE (processor->getStatus().text.startsWith ("SEQUENCER: click to add a note"));
    // In front of the pages, behind the logo and the overlays built after it.
    auto& chassis = e.getChassis();
    EXPECT_EQ (chassis.getIndexOfChildComponent (&e.getSeqLayer()) + 1,
               chassis.getIndexOfChildComponent (&e.getLogoHotspot()));

    e.showSeqEditor (false);
    EXPECT_FALSE (e.isSeqEditorShown());
    EXPECT_EQ (panel.getParentComponent(), home);
    EXPECT_EQ (home->getIndexOfChildComponent (&panel), index);
    EXPECT_EQ (panel.getBounds(), bounds);
    EXPECT_EQ (e.getLocalArea (&panel, panel.getLocalBounds()), onEditor) << "scaled with the chassis";
    EXPECT_LT (index, chassis.getIndexOfChildComponent (&e.getAskOverlay()));
    EXPECT_FALSE (panel.isExpanded());
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (SeqLayerTest, ShowingAPageOrTheSampleEditorClosesTheLayer)
{
    auto& e = *editor;
    e.showPage (2);
    for (int page = 0; page < 6; ++page)
    {
        e.showSeqEditor (true);
        e.showPage (page);
        EXPECT_FALSE (e.isSeqEditorShown()) << page;
        EXPECT_EQ (e.getSeqPanel().getParentComponent(), &e.getChassis()) << page;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (e.getPage (i)->isVisible(), i == page) << page << " " << i;
        EXPECT_EQ ((int)settings()["panel"], page);
    }
    e.showSeqEditor (true);
    e.getSoftKey (0).onClick(); // TRIM opens the sample editor
    EXPECT_FALSE (e.isSeqEditorShown());
    EXPECT_TRUE (e.getSampleEditor().isVisible());

    e.showSeqEditor (true);
    EXPECT_FALSE (e.getSampleEditor().isVisible()) << "the layer closes the sample editor";
}

TEST_F (SeqLayerTest, ShowingTwiceOrHidingTwiceChangesNothing)
{
    auto& e = *editor;
    e.showSeqEditor (false);
    EXPECT_EQ (e.getSeqPanel().getParentComponent(), &e.getChassis());
    e.showSeqEditor (true);
    e.showSeqEditor (true);
    EXPECT_EQ (e.getSeqPanel().getParentComponent(), &e.getSeqLayer());
    e.showSeqEditor (false);
    e.showSeqEditor (false);
    EXPECT_EQ (e.getSeqPanel().getParentComponent(), &e.getChassis());
}

} // namespace

// Keys that reach the editor while the large sequencer is shown are the note grid's first: Del
// deletes the selected notes (not the selected pad's sample), and Esc clears the selection
// before it closes the layer. The layer's header keys work on the grid it shows.
TEST_F (SeqLayerTest, TheEditorsKeysReachTheLargeGridFirst)
{
    auto& e = *editor;
    e.showSeqEditor (true);
    auto& model = processor->sequencerModel;
    auto& pattern = model.getPattern (model.current.load());
    auto& grid = e.getSeqPanel().getGrid();
    const auto select = [&] (int start)
    {
        const int slot = pattern.addEvent (0, {start, 240, 100, false});
        grid.refresh();
        grid.addToSelection (0, slot);
    };

    select (0);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (pattern.laneEvents (0).empty()) << "Del deleted the selected note";
    EXPECT_TRUE (e.isSeqEditorShown());

    select (480);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (e.isSeqEditorShown()) << "the first Esc clears the selection";
    const double viewed = grid.viewLength;
    e.getSeqLayer().getZoomInKey().onClick();
    EXPECT_LT (grid.viewLength, viewed) << "the layer's own keys reach the grid too";
    EXPECT_TRUE (grid.selection.empty());
    EXPECT_EQ (pattern.laneEvents (0).size(), 1u);
    EXPECT_TRUE (e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (e.isSeqEditorShown()) << "the second closes the layer";
}
