// The value field: a double-click opens its editor and a single click never does; typed text
// goes to the owner and the field shows the owner's text again; the wheel nudges. Its tooltip
// names only what the owners' parsers read: numbers, samples, ms and s.
#include "ui/look/ValueField.h"
#include "MouseEvents.h"
#include "support/FakeEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using tsr::test::mouseAt;

struct FieldFixture : ::testing::Test
{
    FieldFixture()
    {
        field.setBounds (0, 0, 120, 30);
        field.display = [this] { return shown; };
        field.onTextEntered = [this] (const juce::String& t)
        {
            typed.add (t);
            return false;
        };
        field.onNudge = [this] (int d, bool fine) { nudges.add (juce::String (d) + (fine ? " fine" : "")); };
        field.refreshText();
    }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::ui::ValueField field;
    juce::String shown = "44100  1.000s";
    juce::StringArray typed, nudges;
};

TEST_F (FieldFixture, ASingleClickNeverOpensTheEditorADoubleClickDoes)
{
    // The label's handlers are protected; the component's are what the window calls.
    juce::Component& component = field;
    component.mouseDown (mouseAt (field, {60.0f, 15.0f}));
    component.mouseUp (mouseAt (field, {60.0f, 15.0f}));
    EXPECT_FALSE (field.isBeingEdited());
    component.mouseDoubleClick (mouseAt (field, {60.0f, 15.0f}, tsr::test::leftButton(), 2));
    ASSERT_TRUE (field.isBeingEdited());
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isMultiLine());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (4, 2, 112, 26));
    EXPECT_EQ (editor->getCaretPosition(), shown.length());
}

TEST_F (FieldFixture, TypedTextGoesToTheOwnerAndTheFieldShowsTheOwnersText)
{
    field.showEditor();
    field.getCurrentTextEditor()->setText ("250ms", false);
    shown = "12000  0.250s";
    field.hideEditor (false);
    EXPECT_EQ (typed, juce::StringArray ({"250ms"}));
    EXPECT_EQ (field.getText(), shown);
}

TEST_F (FieldFixture, RefreshLeavesAnOpenEditorAlone)
{
    field.showEditor();
    shown = "changed";
    field.refreshText();
    EXPECT_EQ (field.getText(), "44100  1.000s");
    field.hideEditor (true);
    field.refreshText();
    EXPECT_EQ (field.getText(), "changed");
}

TEST_F (FieldFixture, TheWheelNudgesBySignWithShiftForFine)
{
    field.mouseWheelMove (mouseAt (field, {60.0f, 15.0f}), tsr::test::wheel (0.2f));
    field.mouseWheelMove (mouseAt (field, {60.0f, 15.0f}), tsr::test::wheel (0.0f, -7.0f));
    field.mouseWheelMove (mouseAt (field, {60.0f, 15.0f}), tsr::test::wheel (0.0f));
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    field.mouseWheelMove (mouseAt (field, {60.0f, 15.0f}, {}), tsr::test::wheel (-1.0f));
    EXPECT_EQ (nudges, juce::StringArray ({"1", "-1", "-1 fine"}));

    field.onNudge = nullptr;
    field.mouseWheelMove (mouseAt (field, {60.0f, 15.0f}), tsr::test::wheel (1.0f));
    EXPECT_EQ (nudges.size(), 3);
}

TEST_F (FieldFixture, TheTooltipPromisesOnlyTheUnitsTheOwnersRead)
{
    const auto tip = field.getTooltip();
    for (const auto* unit : {"samples", "ms", " s"})
        EXPECT_TRUE (tip.contains (unit)) << unit << " in: " << tip;
    // No owner reads kilo, percent or decibel suffixes.
    for (const auto* unit : {" k", "%", "dB"})
        EXPECT_FALSE (tip.contains (unit)) << unit << " in: " << tip;
}

} // namespace
