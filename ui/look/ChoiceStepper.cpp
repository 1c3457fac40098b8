/*
 * Shows one choice of a list and moves through it by click, wheel or menu. Clicks, wheel turns and
 * menu picks all end in setIndex, which clamps, repaints and tells onChange, so a move that
 * changes nothing stays silent. The index is kept within the list by setIndex and setChoices, and
 * is 0 for an empty list.
 */
#include "ui/look/ChoiceStepper.h"

#include "ui/look/Knob.h"
#include "ui/look/MouseInput.h"
#include "ui/look/ScreenFaces.h"

namespace tsr::ui
{

ChoiceStepper::ChoiceStepper (const juce::String& labelText, const juce::StringArray& choiceList)
    : label (labelText), choices (choiceList)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ChoiceStepper::setChoices (const juce::StringArray& newChoices)
{
    choices = newChoices;
    // The inner jmax keeps the upper limit from falling to -1 for an empty list. The clamp can
    // change index without onChange hearing of it.
    index = juce::jlimit (0, juce::jmax (0, choices.size() - 1), index);
    repaint();
}

void ChoiceStepper::setIndex (int newIndex, juce::NotificationType notification)
{
    const int clamped = juce::jlimit (0, juce::jmax (0, choices.size() - 1), newIndex);
    if (clamped == index)
        return;
    index = clamped;
    repaint();
    if (notification != juce::dontSendNotification && onChange != nullptr)
        onChange (index);
}

juce::PopupMenu ChoiceStepper::buildChoiceMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < choices.size(); ++i)
        menu.addItem (i + 1, choices[i], true, i == index);
    return menu;
}

void ChoiceStepper::handleChoiceMenuResult (int result)
{
    // Menu items count from 1, because the framework returns 0 for a dismissed menu.
    if (result > 0)
        setIndex (result - 1, juce::sendNotificationSync);
}

void ChoiceStepper::paint (juce::Graphics& g)
{
    int strip = 0;
    if (label.isNotEmpty())
    {
        strip = controlStripHeight (getHeight(), compact);
        drawControlLabel (g, label, getLocalBounds().toFloat().withHeight ((float)strip), compact,
                          isEnabled());
    }
    drawStepperFace (g, controlFaceArea (getLocalBounds(), strip), choices[index], false, false, isEnabled(),
                     false);
}

void ChoiceStepper::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled() || choices.isEmpty())
        return;
    if (e.mods.isPopupMenu())
    {
        buildChoiceMenu().showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (this),
            [safe = juce::Component::SafePointer<ChoiceStepper> (this)] (int result)
            {
                // The menu can outlive the component; the SafePointer is then null.
                if (safe != nullptr)
                    safe->handleChoiceMenuResult (result);
            });
        return;
    }
    const int count = choices.size();
    const int delta = e.position.x < 0.34f * (float)getWidth() ? -1 : 1;
    // Adding count keeps the remainder from going negative: with 5 choices, back from 0 gives (0 -
    // 1 + 5) % 5 = 4.
    setIndex ((index + delta + count) % count, juce::sendNotificationSync);
}

void ChoiceStepper::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled())
        return;
    // No wrap here: setIndex clamps a step past either end to the current index and returns.
    if (const int direction = wheelDirection (wheel); direction != 0)
        setIndex (index + direction, juce::sendNotificationSync);
}

} // namespace tsr::ui
