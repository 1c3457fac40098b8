/*
 * Turns a press and its drag into values without the slider's own drag code. The press stores an
 * anchor, and later drag events measure from it, not from the previous event. A refused press
 * leaves dragging false, so its drags and release do nothing.
 */
#include "ui/look/FineFader.h"

#include "ui/look/MouseInput.h"

#include <algorithm>
#include <utility>

namespace tsr::ui
{

FineFader::FineFader() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void FineFader::anchor (const juce::MouseEvent& e, bool fine)
{
    dragStartValue = getValue();
    dragStartX = e.position.x;
    fineDrag = fine;
}

void FineFader::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    if (!isEnabled() || e.mods.isPopupMenu())
        return;
    dragging = true;
    pressHand = handOf (e.source);
    anchor (e, shiftHeld (e));
    if (onDragStart != nullptr)
        onDragStart();
}

void FineFader::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || !isEnabled() || e.mods.isPopupMenu())
        return;
    if (const bool fine = shiftHeld (e); fine != fineDrag)
        anchor (e, fine);
    // With range 0..1, width 100 and widthsPerRange 4, 40 px moves the value 0.1, or 0.01 when
    // fine. The minimum width of 1 prevents division by zero.
    const double travel = (double)widthsPerRange * (fineDrag ? 10.0 : 1.0) * std::max (getWidth(), 1);
    setValue (dragStartValue + (getMaximum() - getMinimum()) / travel * (e.position.x - dragStartX),
              juce::sendNotificationSync);
}

void FineFader::mouseUp (const juce::MouseEvent&)
{
    if (!std::exchange (dragging, false))
        return;
    if (onDragEnd != nullptr)
        onDragEnd();
}

} // namespace tsr::ui
