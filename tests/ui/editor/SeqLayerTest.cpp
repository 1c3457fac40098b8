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
    // The left column (856 x 776) less the 46-high header, the 10 gap under it, 12 at either
    // side and 10 at the bottom: the header's keys and title stay uncovered.
    EXPECT_EQ (e.getSeqLayer().getBounds(), juce::Rectangle<int> (20, 62, 856, 776));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (12, 56, 832, 710));
    EXPECT_EQ (panel.getBounds(), e.getSeqLayer().getContent());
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

namespace
{
/** An undo step that counts: performed it adds one, undone it takes one away. */
struct CountingStep : juce::UndoableAction
{
    explicit CountingStep (int& n) : count (n) {}
    bool perform() override { return ++count, true; }
    bool undo() override { return --count, true; }
    int& count;
};

/** A plain click where the editor shows a point of the layer: the press and release go to
    whatever the editor finds under that point, as a window's mouse would. Returns it. */
juce::Component* clickOnLayer (tsr::TSREditor& e, juce::Point<int> onLayer)
{
    const auto at = e.getLocalPoint (&e.getSeqLayer(), onLayer);
    auto* hit = e.getComponentAt (at);
    if (hit == nullptr)
        return nullptr;
    const auto local = hit->getLocalPoint (&e, at).toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent down (juce::Desktop::getInstance().getMainMouseSource(), local,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, hit, hit, now, local, now, 1, false);
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), local, {}, 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, hit, hit, now, local, now, 1, false);
    hit->mouseDown (down);
    hit->mouseUp (up);
    return hit;
}
} // namespace

// The header as a user meets it: at three quarters scale, a click at the centre of each key's
// place in the layer's layout lands on that key (not on the note grid below the header) and
// does its work; the title is the layer's own, and MAIN SCREEN brings the main screen back.
// The pattern has 8 bars of 4 beats: the large view starts on 16 of its 32 beats.
TEST_F (SeqLayerTest, EachHeaderKeyClickedWhereItShowsDoesItsWork)
{
    auto& e = *editor;
    e.setVisible (true); // the editor's hit test starts only at a visible component
    auto& model = processor->sequencerModel;
    model.getPattern (model.current.load()).bars.store (8);
    e.showSeqEditor (true);
    auto& layer = e.getSeqLayer();
    auto& grid = e.getSeqPanel().getGrid();
    ASSERT_DOUBLE_EQ (grid.viewLength, 16.0);

    int steps = 0;
    auto& undo = processor->getUndoManager();
    undo.beginNewTransaction();
    undo.perform (new CountingStep (steps));
    ASSERT_EQ (steps, 1);
    // UNDO lights up for a step made elsewhere within the layer's ten refreshes.
    for (int i = 0; i < 10; ++i)
        static_cast<tsr::ui::Refreshable&> (layer).refresh();

    struct Click
    {
        const char* key;
        juce::Rectangle<int> place; // in the layer, 856 x 776
        int steps;
        double viewLength;
    };
    const std::array<Click, 6> clicks{{{"UNDO", {460, 6, 70, 34}, 0, 16.0},
                                       {"REDO", {534, 6, 70, 34}, 1, 16.0},
                                       {"ZOOM +", {702, 6, 78, 34}, 1, 32.0 / 3.0},
                                       {"ZOOM -", {620, 6, 78, 34}, 1, 16.0},
                                       {"ZOOM -", {620, 6, 78, 34}, 1, 24.0},
                                       {"FIT", {784, 6, 60, 34}, 1, 32.0}}};
    for (const auto& click : clicks)
    {
        auto* key = dynamic_cast<juce::Button*> (clickOnLayer (e, click.place.getCentre()));
        ASSERT_NE (key, nullptr) << click.key << ": no key under the click";
        EXPECT_EQ (key->getButtonText(), click.key);
        EXPECT_EQ (key->getParentComponent(), &layer) << click.key;
        EXPECT_EQ (steps, click.steps) << click.key;
        EXPECT_NEAR (grid.viewLength, click.viewLength, 1.0e-9) << click.key;
        EXPECT_TRUE (e.isSeqEditorShown()) << click.key;
    }
    const auto notesBefore = model.getPattern (model.current.load()).laneEvents (0).size();
    EXPECT_EQ (clickOnLayer (e, {300, 23}), &layer) << "the title adds no note";
    EXPECT_EQ (model.getPattern (model.current.load()).laneEvents (0).size(), notesBefore);
    auto& panel = e.getSeqPanel();
    auto* inContent = e.getComponentAt (e.getLocalPoint (&layer, juce::Point<int> (400, 400)));
    EXPECT_TRUE (inContent == &panel || panel.isParentOf (inContent)) << "below the header lies the panel";

    auto* mainScreen = dynamic_cast<juce::Button*> (clickOnLayer (e, {80, 23}));
    ASSERT_NE (mainScreen, nullptr);
    EXPECT_EQ (mainScreen->getButtonText(), "MAIN SCREEN");
    EXPECT_FALSE (e.isSeqEditorShown());
    EXPECT_EQ (panel.getParentComponent(), &e.getChassis());
    EXPECT_FALSE (panel.isExpanded());
}
