/*
 * Turns presses and wheel events into calls of the owner's hooks and draws the text and highlight
 * last fetched from them. A step runs the owner's action and then fetches again, so the face
 * follows at once. A value changed in some other way shows only after the next refreshValue.
 */
#include "SeqStepper.h"

#include "ui/look/Painters.h"
#include "ui/look/ScreenFaces.h"
#include "ui/look/ThemePalette.h"

namespace tsr::ui
{

SeqStepper::SeqStepper (const juce::String& labelText) : label (labelText)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SeqStepper::refreshValue()
{
    // An unset hook reads as empty text and no highlight.
    const auto text = valueText != nullptr ? valueText() : juce::String();
    const bool lit = isLit != nullptr && isLit();
    if (text == shownValue && lit == shownLit)
        return;
    shownValue = text;
    shownLit = lit;
    repaint();
}

void SeqStepper::step (int direction)
{
    if (onStep != nullptr)
    {
        onStep (direction);
        refreshValue();
    }
}

void SeqStepper::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    // Returns even without a menu hook, so a right press can't fall through to a step.
    if (e.mods.isRightButtonDown())
    {
        if (onMenu != nullptr)
            onMenu();
        return;
    }
    step (e.position.x < 0.34f * (float)getWidth() ? -1 : 1);
}

void SeqStepper::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (delta == 0.0f || !isEnabled())
        return;
    // Only the sign counts: a large wheel delta still steps by one.
    step (delta > 0.0f ? 1 : -1);
}

void SeqStepper::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    const float labelHeight = std::min (b.getHeight(), 15.0f);
    const auto& palette = ThemePalette::get();
    drawPrintedText (g, label, b.withHeight (labelHeight), juce::Justification::centred, 11.5f,
                     isEnabled() ? palette[6] : palette[8]);
    // At a height of 50 the label takes 15, the box runs from 17 to 48, and the 26 high face is
    // centred in it.
    const juce::Rectangle<float> box (b.getX() + 2.0f, b.getY() + labelHeight + 2.0f,
                                      std::max (b.getWidth() - 4.0f, 0.0f),
                                      std::max (b.getHeight() - labelHeight - 4.0f, 0.0f));
    const float faceHeight = std::min (box.getHeight(), 26.0f);
    drawStepperFace (g, box.withSizeKeepingCentre (box.getWidth(), faceHeight), shownValue, false, false,
                     isEnabled(), shownLit);
}

} // namespace tsr::ui
