/*
 * Shows a label as an engraved screen readout and moves its text through owner callbacks.
 * refreshText() pulls the string from display, while a finished edit or a wheel step pushes a
 * request out and then pulls again, so the field shows the owner's value rather than the typed
 * one. Colours come from the current screen palette.
 */
#include "ui/look/ValueField.h"

#include "ui/look/FontSet.h"
#include "ui/look/MouseInput.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

ValueField::ValueField()
{
    // The last false keeps what was typed when the editor loses focus, so clicking elsewhere
    // commits the edit as Return does.
    setEditable (false, true, false);
    setJustificationType (juce::Justification::centred);
    setFont (FontSet::font (4, 14.0f));
    setTooltip ("Double-click to type an exact value: a number, or for a position samples or a time "
                "(250 ms, 1.25 s). Wheel to nudge, SHIFT = fine.");
}

void ValueField::refreshText()
{
    // Label::setText closes an open editor, so a refresh without this test would cut off the
    // user's typing.
    if (display != nullptr && !isBeingEdited())
        setText (display(), juce::dontSendNotification);
}

void ValueField::paint (juce::Graphics& g)
{
    const auto& screen = ThemePalette::screen();
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    drawEngravedField (g, box);

    if (isBeingEdited())
    {
        g.setColour (screen[5].withAlpha (0.1f));
        g.fillRoundedRectangle (box.reduced (1.0f), 2.5f);
        g.setColour (screen[5].withAlpha (0.85f));
        g.drawRoundedRectangle (box.reduced (0.6f), 2.5f, 1.2f);
        return;
    }

    g.setColour (isEnabled() ? screen[3] : screen[4]);
    g.setFont (getFont());
    g.drawFittedText (getText(), getLocalBounds().reduced (5, 0), juce::Justification::centred, 1, 0.7f);
    drawScreenGloss (g, box, 2.5f);
}

juce::TextEditor* ValueField::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    editor->setMultiLine (false);
    return editor;
}

void ValueField::editorShown (juce::TextEditor* editor)
{
    const auto& screen = ThemePalette::screen();
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    // Set before applyFontToAllText below, which also recolours the text already in the editor
    // with this colour.
    editor->setColour (juce::TextEditor::textColourId, screen[3]);
    editor->setColour (juce::TextEditor::highlightColourId, screen[5].withAlpha (0.35f));
    editor->setColour (juce::CaretComponent::caretColourId, screen[5]);
    editor->setJustification (juce::Justification::centred);
    editor->applyFontToAllText (getFont());
    editor->setBounds (getLocalBounds().reduced (4, 2));
    editor->moveCaretToEnd();
    repaint();
}

void ValueField::resized()
{
    // Label::resized() stretches an open editor over the whole label, so the inset bounds have to
    // be set after it.
    juce::Label::resized();
    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (getLocalBounds().reduced (4, 2));
}

void ValueField::textWasEdited()
{
    if (onTextEntered != nullptr)
        onTextEntered (getText());
    // The result of onTextEntered is not used: accepted or refused, the entry gives way to
    // display's text when display is set.
    refreshText();
    repaint();
}

void ValueField::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onNudge == nullptr)
        return;
    if (const int direction = wheelDirection (wheel); direction != 0)
    {
        onNudge (direction, shiftHeld (e));
        refreshText();
    }
}

} // namespace tsr::ui
