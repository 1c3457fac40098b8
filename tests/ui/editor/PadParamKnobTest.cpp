// A pad knob: TUNE's travel from "tuneRange", the default written on the row current at the
// double-click, a refresh that leaves a held dial alone, and its press handing the focus over.
#include "ui/look/PadParamKnob.h"
#include "../look/MouseEvents.h"
#include "EditorTestSupport.h"
#include "engine/model/PadParamRules.h"

#include <array>

namespace
{
using tsr::test::mouseAt;

// The order of the members matters: each is built after the one it refers to and destroyed before
// it, so the environment outlives its installation and the processor outlives the services.
struct KnobFixture : ::testing::Test
{
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services{processor};
    const int tune = tsr::paramIndexForId ("tune");
};

TEST_F (KnobFixture, TuneTravelFollowsTuneRange)
{
    struct Case
    {
        juce::var range; // void: absent
        float value;
        // Half the travel in semitones: 12 means that the dial runs from -12 to +12.
        float span;
    };
    // The setting is kept within 1 to 36: 0 and -5 become 1, 40 becomes 36, and without a setting
    // the span is 36. A value exactly on the edge, 12 at 12, still fits the small range.
    const std::array<Case, 7> cases{{{12, 0.0f, 12.0f},
                                     {12, 12.0f, 12.0f},
                                     {12, 20.0f, 36.0f}, // outside the range: the whole travel
                                     {0, 0.0f, 1.0f},
                                     {-5, 0.0f, 1.0f},
                                     {40, 0.0f, 36.0f},
                                     {juce::var(), 0.0f, 36.0f}}};
    for (const auto& c : cases)
    {
        // A ValueTree is a handle to shared data, so changing this local one changes the
        // processor's settings.
        auto settings = processor.getUiState();
        if (c.range.isVoid())
            settings.removeProperty ("tuneRange", nullptr);
        else
            settings.setProperty ("tuneRange", c.range, nullptr);
        processor.padTable.setParam (0, tune, c.value);
        // Built after the setting and the value are in place, as the span is read without a
        // refresh.
        tsr::ui::PadParamKnob knob (services, tune);
        EXPECT_EQ (knob.getSpan(), c.span) << c.range.toString() << " at " << c.value;
    }
}

TEST_F (KnobFixture, TuneRange12StepsOneSemitonePerTwentyFourthOfTheTravel)
{
    processor.getUiState().setProperty ("tuneRange", 12, nullptr);
    tsr::ui::PadParamKnob knob (services, tune);
    auto& dial = knob.getSlider();
    EXPECT_EQ (dial.getValue(), 0.5);
    // With a span of 12 the travel covers 24 semitones, so 1/24 of it is one semitone; 0.5 is the
    // untuned middle.
    dial.setValue (0.5 + 1.0 / 24.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.padTable.param (0, tune), 1.0f);
    dial.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.padTable.param (0, tune), 12.0f);
    dial.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.padTable.param (0, tune), -12.0f);
    EXPECT_EQ (knob.getValueText(), tsr::paramValueToText (tune, -12.0f));

    // A pad tuned to +20 shows the whole -36..+36 until it comes back within 12.
    processor.padTable.setParam (0, tune, 20.0f);
    // The refresh chooses the span again from the pad's value: at 20 the dial stands at 20 / 72 +
    // 0.5, and at 6, back within 12, at 6 / 24 + 0.5 = 0.75.
    knob.refresh();
    EXPECT_EQ (knob.getSpan(), 36.0f);
    EXPECT_NEAR (dial.getValue(), 20.0 / 72.0 + 0.5, 1.0e-6);
    processor.padTable.setParam (0, tune, 6.0f);
    knob.refresh();
    EXPECT_EQ (knob.getSpan(), 12.0f);
    EXPECT_NEAR (dial.getValue(), 0.75, 1.0e-6);
}

TEST_F (KnobFixture, DoubleClickWritesTheDefaultOnTheRowCurrentAtTheClick)
{
    const int volume = tsr::paramIndexForId ("volume");
    // Both pads start away from the default, so it shows which of them the double-click wrote to.
    processor.padTable.setParam (0, volume, -20.0f);
    processor.padTable.setParam (9, volume, -20.0f);
    tsr::ui::PadParamKnob knob (services, volume);
    knob.setBounds (0, 0, 60, 80);
    // The selection moves after the knob was built, so a pad remembered from its construction
    // would be the wrong one.
    services.selected = 9;
    knob.getSlider().mouseDoubleClick (
        mouseAt (knob.getSlider(), {15.0f, 15.0f}, tsr::test::leftButton(), 2));
    EXPECT_EQ (processor.padTable.param (9, volume), tsr::padParamInfo (volume).defaultValue);
    EXPECT_EQ (processor.padTable.param (0, volume), -20.0f);
}

TEST_F (KnobFixture, PressHandsTheFocusOverAndRightClickOpensTheMenu)
{
    tsr::ui::PadParamKnob knob (services, tune);
    knob.setBounds (0, 0, 60, 80);
    auto& dial = knob.getSlider();
    dial.mouseDown (mouseAt (dial, {15.0f, 15.0f}));
    dial.mouseUp (mouseAt (dial, {15.0f, 15.0f}));
    dial.mouseDown (mouseAt (dial, {15.0f, 15.0f}, tsr::test::rightButton()));
    // A drag this far up would turn the dial if the right button could start one; the value
    // checked at the end is still 0.
    dial.mouseDrag (
        mouseAt (dial, {15.0f, -100.0f}, tsr::test::rightButton(), 1, juce::Point<float> (15.0f, 15.0f)));
    // The whole list is compared: the left press hands over the focus once, and the right press
    // opens the menu without doing so. The 2 is the index of "tune" in the parameter table.
    EXPECT_EQ (services.calls, juce::StringArray ({"setFocus Coarse Tune", "showPadParamMenu 2"}));
    EXPECT_EQ (processor.padTable.param (0, tune), 0.0f);
}

TEST_F (KnobFixture, ARefreshDuringADragKeepsTheDialButUpdatesTheText)
{
    const int volume = tsr::paramIndexForId ("volume");
    tsr::ui::PadParamKnob knob (services, volume);
    knob.setBounds (0, 0, 60, 80);
    auto& dial = knob.getSlider();
    dial.mouseDown (mouseAt (dial, {15.0f, 15.0f}));
    dial.mouseDrag (
        mouseAt (dial, {15.0f, -15.0f}, tsr::test::leftButton(), 1, juce::Point<float> (15.0f, 15.0f)));
    const double dragged = dial.getValue();
    // Changes the pad behind the dial's back while the button is still down.
    processor.padTable.setParam (0, volume, -40.0f);
    knob.refresh();
    EXPECT_EQ (dial.getValue(), dragged);
    EXPECT_EQ (knob.getValueText(), tsr::paramValueToText (volume, -40.0f));
    // Once the dial is released, the next refresh moves it to the value set meanwhile.
    dial.mouseUp (mouseAt (dial, {15.0f, -15.0f}));
    knob.refresh();
    EXPECT_NEAR (dial.getValue(), tsr::paramValueToNormalised (volume, -40.0f), 1.0e-6);
}

TEST_F (KnobFixture, RegistersForRefreshAndTheBipolarArcForRangesThatSpanZero)
{
    {
        // "pan" runs through zero and gets the property. For "attack" it is absent altogether, not
        // merely false.
        tsr::ui::PadParamKnob knob (services, tsr::paramIndexForId ("pan"));
        EXPECT_TRUE (services.registered.contains (&knob));
        EXPECT_TRUE ((bool)knob.getSlider().getProperties()["bipolar"]);
        EXPECT_EQ (knob.getLabel(), "PAN");
        tsr::ui::PadParamKnob attack (services, tsr::paramIndexForId ("attack"), "ATK");
        EXPECT_FALSE (attack.getSlider().getProperties().contains ("bipolar"));
        EXPECT_EQ (attack.getLabel(), "ATK");
    }
    // Both knobs have gone out of scope and taken themselves off the refresh list; one left there
    // would be a dangling pointer.
    EXPECT_TRUE (services.registered.isEmpty());
}

} // namespace
