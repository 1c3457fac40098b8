// Mouse presses on the pads: the height of the hit sets the velocity, Shift selects only, a
// long press opens the sample, a drag out of the face carries the sound instead, and in the
// sample-bank view a slot acts on release.
#include "PadTestSupport.h"
#include "ui/look/MouseEvents.h"
#include "ui/panels/PadGrid.h"

namespace
{
using tsr::test::leftButton;
using tsr::test::mouseAt;

struct PadGridPressTest : tsr::test::EditorFixture
{
    tsr::test::GridServices services{*processor};
    juce::Component container; // a plain parent: no drag container, so drags start nowhere
    tsr::ui::PadGrid grid{services};

    PadGridPressTest()
    {
        processor->prepareToPlay (44100.0, 512);
        container.setBounds (0, 0, 484, 484);
        container.addAndMakeVisible (grid);
        grid.setBounds (0, 0, 484, 484);
    }
    ~PadGridPressTest() override { processor->releaseResources(); }

    juce::Point<float> onFace (int position, float t) // t: 0 top edge, 1 bottom edge
    {
        const auto face = grid.padFaceBounds (position).toFloat();
        return {face.getCentreX(), face.getY() + t * face.getHeight()};
    }

    float velocityOf (int position, float t, juce::ModifierKeys mods = leftButton())
    {
        const int pad = processor->padTable.getActiveBank() * 16 + position;
        const int before = processor->padTable.row (pad).hitCount.load();
        grid.mouseDown (mouseAt (grid, onFace (position, t), mods));
        tsr::test::runBlock (*processor);
        grid.mouseUp (mouseAt (grid, onFace (position, t), mods));
        tsr::test::runBlock (*processor);
        if (processor->padTable.row (pad).hitCount.load() == before)
            return -1.0f; // did not play
        return processor->padTable.row (pad).lastVelocity.load();
    }
};

TEST_F (PadGridPressTest, HitHeightSetsTheVelocity)
{
    tsr::test::loadPad (*processor, 5);
    struct Case
    {
        float t;
        float velocity;
    };
    for (const auto c : {Case{0.0f, 1.0f}, Case{1.0f, 0.3f}, Case{0.5f, 0.65f}})
        EXPECT_NEAR (velocityOf (5, c.t), c.velocity, 0.01f) << "t " << c.t;
    EXPECT_TRUE (services.calls.contains ("selectPad 5"));
}

TEST_F (PadGridPressTest, ShiftSelectsWithoutSoundAndSelectOnHitCanBeOff)
{
    tsr::test::loadPad (*processor, 2);
    EXPECT_EQ (velocityOf (2, 0.5f, leftButton (true)), -1.0f);
    EXPECT_EQ (services.calls, juce::StringArray ({"interceptPadPress 2", "selectPad 2"}));

    services.calls.clear();
    grid.selectOnHit = false;
    EXPECT_GT (velocityOf (2, 0.5f), 0.0f);
    EXPECT_FALSE (services.calls.contains ("selectPad 2"));
}

TEST_F (PadGridPressTest, InstrumentModeAndInterceptedPressesDoNotSelect)
{
    tsr::test::loadPad (*processor, 1);
    services.keyLabels[1] = "C#5";
    EXPECT_GT (velocityOf (1, 0.5f), 0.0f);
    EXPECT_FALSE (services.calls.contains ("selectPad 1"));

    services.intercept = true;
    EXPECT_EQ (velocityOf (1, 0.5f), -1.0f) << "an intercepted press plays nothing";
}

TEST_F (PadGridPressTest, LongPressOpensTheSampleOnceAndStillEndsTheNote)
{
    tsr::test::loadPad (*processor, 4);
    grid.mouseDown (mouseAt (grid, onFace (4, 0.5f)));
    machine.advance (590);
    grid.refresh();
    EXPECT_FALSE (services.calls.contains ("editPadSample 4"));
    machine.advance (10);
    grid.refresh();
    machine.advance (500);
    grid.refresh();
    EXPECT_EQ (std::count (services.calls.begin(), services.calls.end(), juce::String ("editPadSample 4")),
               1);
    grid.mouseUp (mouseAt (grid, onFace (4, 0.5f)));
}

TEST_F (PadGridPressTest, LongPressOnAnEmptyPadDoesNothing)
{
    grid.mouseDown (mouseAt (grid, onFace (6, 0.5f)));
    machine.advance (1000);
    grid.refresh();
    EXPECT_FALSE (services.calls.joinIntoString (",").contains ("editPadSample"));
}

TEST_F (PadGridPressTest, DraggingElevenPixelsOutStartsTheDragNotTheLongPress)
{
    tsr::test::loadPad (*processor, 0);
    const auto face = grid.padFaceBounds (0).toFloat();
    struct Case
    {
        float beyond; // px beyond the face's right edge
        bool dragStarts;
    };
    for (const auto c : {Case{9.0f, false}, Case{11.0f, true}})
    {
        services.calls.clear();
        grid.mouseDown (mouseAt (grid, onFace (0, 0.5f)));
        grid.mouseDrag (mouseAt (grid, {face.getRight() + c.beyond, face.getCentreY()}));
        machine.advance (700);
        grid.refresh();
        EXPECT_EQ (services.calls.contains ("editPadSample 0"), !c.dragStarts) << c.beyond;
        grid.mouseUp (mouseAt (grid, {face.getRight() + c.beyond, face.getCentreY()}));
    }
}

TEST_F (PadGridPressTest, SlotPressActsOnReleaseInsideTheFace)
{
    services.sampleView = true;
    const auto face = grid.padFaceBounds (7).toFloat();
    grid.mouseDown (mouseAt (grid, face.getCentre()));
    EXPECT_TRUE (services.calls.isEmpty()) << "a slot acts on release";
    grid.mouseUp (mouseAt (grid, {face.getRight() + 9.0f, face.getCentreY()}));
    EXPECT_EQ (services.calls, juce::StringArray ({"pressSampleSlot 7"}));

    services.calls.clear();
    grid.mouseDown (mouseAt (grid, face.getCentre()));
    grid.mouseUp (mouseAt (grid, {face.getRight() + 11.0f, face.getCentreY()}));
    EXPECT_TRUE (services.calls.isEmpty()) << "released outside: nothing";

    grid.mouseDown (mouseAt (grid, face.getCentre(), tsr::test::rightButton()));
    EXPECT_EQ (services.calls, juce::StringArray ({"showSampleMenu 7"}));
}

TEST_F (PadGridPressTest, RightClickOpensThePadMenu)
{
    processor->padTable.setActiveBank (1);
    grid.mouseDown (mouseAt (grid, onFace (3, 0.5f), tsr::test::rightButton()));
    EXPECT_EQ (services.calls, juce::StringArray ({"showPadMenu 19"}));
}
} // namespace
