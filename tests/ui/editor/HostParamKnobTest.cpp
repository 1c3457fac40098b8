// Host knobs: MAIN VOLUME on the real processor moves its host parameter inside one gesture
// that a parameter listener sees begin and end; a knob for a missing id shows nothing and
// answers only its right-click.
#include "ui/look/HostParamKnob.h"
#include "../look/MouseEvents.h"
#include "EditorTestSupport.h"

namespace
{
using tsr::test::EditorFixture;
using tsr::test::mouseAt;

/** Writes down what the host would hear of a parameter. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    // Values are written to three decimals behind the word "value", so one list holds gesture
    // marks and values in the order they arrive and a test can tell them apart by prefix.
    void parameterValueChanged (int, float value) override { heard.add ("value " + juce::String (value, 3)); }
    void parameterGestureChanged (int, bool starting) override { heard.add (starting ? "begin" : "end"); }
    juce::StringArray heard;
};

// Searches depth first: each child is tested before its own children, and the first match ends the
// walk. The root itself is not tested, and null means no knob below it has this id.
juce::Component* findHostKnob (juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (auto* knob = dynamic_cast<tsr::ui::HostParamKnob*> (child);
            knob != nullptr && knob->getParamId() == id)
            return knob;
        if (auto* found = findHostKnob (*child, id))
            return found;
    }
    return nullptr;
}

TEST_F (EditorFixture, MainVolumeMovesItsHostParameterInsideOneGesture)
{
    auto* parameter = processor->getParamState().getParameter ("master_volume");
    ASSERT_NE (parameter, nullptr);
    // Starting at the middle leaves room for the upward drag to raise the value. It is set before
    // the ear is attached, so this change is not among what it hears.
    parameter->setValueNotifyingHost (0.5f);
    open();
    auto* knob = dynamic_cast<tsr::ui::HostParamKnob*> (findHostKnob (*editor, "master_volume"));
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getLabel(), "MAIN VOLUME");
    EXPECT_TRUE ((bool)knob->getSlider().getProperties()["whiteCap"]);

    HostEar ear;
    parameter->addListener (&ear);
    auto& dial = knob->getSlider();
    const juce::Point<float> from (20.0f, 20.0f);
    dial.mouseDown (mouseAt (dial, from));
    // Screen y grows downwards, so minus 60 is an upward drag, which raises the value.
    dial.mouseDrag (mouseAt (dial, from.translated (0.0f, -60.0f), tsr::test::leftButton(), 1, from));
    dial.mouseUp (mouseAt (dial, from.translated (0.0f, -60.0f), tsr::test::leftButton(), 1, from));
    // The ear is a local the parameter holds by pointer, so it comes off before the assertions
    // below, which can leave the test early.
    parameter->removeListener (&ear);

    // A begin, at least one value and an end; the indexing below relies on it.
    ASSERT_GE (ear.heard.size(), 3);
    EXPECT_EQ (ear.heard[0], "begin");
    EXPECT_EQ (ear.heard[ear.heard.size() - 1], "end");
    EXPECT_TRUE (ear.heard[1].startsWith ("value "));
    // 60 px of the 300 px travel over the dial's range.
    EXPECT_GT (parameter->getValue(), 0.5f);
    // The drag also put the editor's focus on this parameter, which the nudge further down depends
    // on.
    EXPECT_EQ (editor->getFocus().label, parameter->getName (64));
    knob->refresh();
    EXPECT_EQ (knob->getValueText(), parameter->getCurrentValueAsText());

    // The DATA wheel on that focus is a gesture of its own too.
    ear.heard.clear();
    parameter->addListener (&ear);
    editor->nudgeFocus (1, false);
    parameter->removeListener (&ear);
    // One step gives exactly three entries: begin, one value, end.
    ASSERT_EQ (ear.heard.size(), 3);
    EXPECT_EQ (ear.heard[0], "begin");
    EXPECT_EQ (ear.heard[2], "end");
}

TEST (HostParamKnobTest, AMissingParameterShowsNothingAndAnswersOnlyItsMenu)
{
    // Locals are destroyed in reverse order, so the environment outlives the processor, the
    // services and the knob.
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services (processor);
    tsr::ui::HostParamKnob knob (services, "no_such_thing", "GONE");
    knob.setBounds (0, 0, 80, 100);
    auto& dial = knob.getSlider();
    EXPECT_EQ (knob.getValueText(), "");
    EXPECT_EQ (knob.getParameter(), nullptr);
    dial.mouseDown (mouseAt (dial, {20.0f, 20.0f}));
    dial.mouseUp (mouseAt (dial, {20.0f, 20.0f}));
    dial.mouseDoubleClick (mouseAt (dial, {20.0f, 20.0f}, tsr::test::leftButton(), 2));
    dial.mouseDown (mouseAt (dial, {20.0f, 20.0f}, tsr::test::rightButton()));
    // The whole list is compared, so a call recorded by the left press, release or double click
    // would fail here too.
    EXPECT_EQ (services.calls, juce::StringArray ({"showHostParamMenu no_such_thing"}));
    EXPECT_TRUE (dial.getTooltip().startsWith ("no_such_thing\nHost-automatable."));
}

TEST (HostParamKnobTest, DoubleClickReturnsTheDefaultNotifyingTheHost)
{
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services (processor);
    auto* parameter = processor.getParamState().getParameter ("master_volume");
    // The start must differ from the default, or the final check would pass without any reset.
    parameter->setValueNotifyingHost (0.1f);
    tsr::ui::HostParamKnob knob (services, "master_volume", "MAIN VOLUME");
    knob.getSlider().mouseDoubleClick (
        mouseAt (knob.getSlider(), {20.0f, 20.0f}, tsr::test::leftButton(), 2));
    EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
}

} // namespace
