// Mouse presses on the pads: the height of the hit sets the velocity, Shift selects only, a
// long press opens the sample, a drag out of the face carries the sound instead, and in the
// sample-bank view a slot acts on release.
#include "EngineCommandLog.h"
#include "PadTestSupport.h"
#include "ui/look/DragDescriptions.h"
#include "ui/look/MouseEvents.h"
#include "ui/panels/PadGrid.h"

namespace
{
using tsr::test::leftButton;
using tsr::test::mouseAt;

struct PadGridPressTest : tsr::test::EditorFixture
{
    tsr::test::GridServices services{*processor};
    juce::Component container; // a plain parent; each test that drags sees the grid's drags itself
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
    tsr::test::takeSentCommands (processor->samplerEngine); // only what the press sends counts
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
    using tsr::EngineCommand;
    using Sent = std::vector<tsr::test::SentCommand>;
    EXPECT_EQ (tsr::test::takeSentCommands (processor->samplerEngine), (Sent{{EngineCommand::noteOn, 4}}))
        << "the note sounds on while the sample opens";
    grid.mouseUp (mouseAt (grid, onFace (4, 0.5f)));
    EXPECT_EQ (tsr::test::takeSentCommands (processor->samplerEngine), (Sent{{EngineCommand::noteOff, 4}}))
        << "the release still ends it";
}

TEST_F (PadGridPressTest, LongPressOnAnEmptyPadDoesNothing)
{
    grid.mouseDown (mouseAt (grid, onFace (6, 0.5f)));
    machine.advance (1000);
    grid.refresh();
    EXPECT_FALSE (services.calls.joinIntoString (",").contains ("editPadSample"));
}

// Within 10 px of the face the press stays a press: the long press opens the sample and the
// release ends the note. From 11 px out the pad's sound is dragged: the drag starts with the
// pad's description, the note ends as the drag starts (not again on release), and the long
// press never fires.
TEST_F (PadGridPressTest, DraggingElevenPixelsOutStartsTheDragNotTheLongPress)
{
    tsr::test::loadPad (*processor, 0);
    tsr::test::takeSentCommands (processor->samplerEngine); // only what the presses send counts
    juce::StringArray drags;
    grid.startDrag = [&drags] (const juce::String& description, const juce::ScaledImage&)
    { drags.add (description); };
    const auto face = grid.padFaceBounds (0).toFloat();
    using tsr::EngineCommand;
    using Sent = std::vector<tsr::test::SentCommand>;
    struct Case
    {
        float beyond; // px beyond the face's right edge
        bool dragStarts;
    };
    for (const auto c : {Case{9.0f, false}, Case{11.0f, true}})
    {
        services.calls.clear();
        drags.clear();
        grid.mouseDown (mouseAt (grid, onFace (0, 0.5f)));
        EXPECT_EQ (tsr::test::takeSentCommands (processor->samplerEngine),
                   (Sent{{EngineCommand::noteOn, 0}}));
        grid.mouseDrag (mouseAt (grid, {face.getRight() + c.beyond, face.getCentreY()}));
        EXPECT_EQ (drags,
                   c.dragStarts ? juce::StringArray (tsr::ui::padDragDescription (0)) : juce::StringArray())
            << c.beyond;
        EXPECT_EQ (tsr::test::takeSentCommands (processor->samplerEngine),
                   (c.dragStarts ? Sent{{EngineCommand::noteOff, 0}} : Sent{}))
            << c.beyond;
        machine.advance (700);
        grid.refresh();
        EXPECT_EQ (services.calls.contains ("editPadSample 0"), !c.dragStarts) << c.beyond;
        grid.mouseUp (mouseAt (grid, {face.getRight() + c.beyond, face.getCentreY()}));
        EXPECT_EQ (tsr::test::takeSentCommands (processor->samplerEngine),
                   (c.dragStarts ? Sent{} : Sent{{EngineCommand::noteOff, 0}}))
            << c.beyond;
    }
}

// In the sample-bank view a slot with a sample is dragged out of the grid as a pool sample
// ("tsr-sample:" and the slot's index in the whole pool); an empty slot refuses: nothing
// starts, and the release far away does not press it either.
TEST_F (PadGridPressTest, DraggingALoadedSlotCarriesItAndAnEmptyOneDoesNot)
{
    services.sampleView = true;
    processor->sampleBanks.setCurrentBank (2);
    tsr::test::fillSlot (*processor, 2 * 16 + 5, "snare");
    tsr::test::takeSentCommands (processor->samplerEngine);
    juce::StringArray drags;
    grid.startDrag = [&drags] (const juce::String& description, const juce::ScaledImage&)
    { drags.add (description); };
    struct Case
    {
        int position;
        const char* drag; // "" none
    };
    for (const auto c : {Case{5, "tsr-sample:37"}, Case{6, ""}})
    {
        services.calls.clear();
        drags.clear();
        const auto face = grid.padFaceBounds (c.position).toFloat();
        const juce::Point<float> away (face.getRight() + 30.0f, face.getCentreY());
        grid.mouseDown (mouseAt (grid, face.getCentre()));
        grid.mouseDrag (mouseAt (grid, away));
        grid.mouseDrag (mouseAt (grid, away.translated (5.0f, 0.0f))); // one drag, however long
        grid.mouseUp (mouseAt (grid, away));
        EXPECT_EQ (drags, juce::String (c.drag).isEmpty() ? juce::StringArray() : juce::StringArray (c.drag))
            << c.position;
        EXPECT_TRUE (services.calls.isEmpty()) << c.position << ": " << services.calls.joinIntoString (", ");
        EXPECT_TRUE (tsr::test::takeSentCommands (processor->samplerEngine).empty()) << "a slot plays no pad";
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
