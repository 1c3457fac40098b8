#include "DragOutKey.h"

#include <cmath>

namespace tsr::ui
{

DragOutKey::DragOutKey (const juce::String& name) : HardwareButton (name, cream, onCap)
{
    glyph = dragHandle;
}

bool DragOutKey::isFarEnough (juce::Point<float> offset) noexcept
{
    // Halves round up (std::lround), as a person measuring would: 6.5 px is 7.
    return std::lround (offset.getDistanceFromOrigin()) >= dragDistance;
}

void DragOutKey::mouseDown (const juce::MouseEvent& e)
{
    dragFired = false;
    HardwareButton::mouseDown (e);
}

void DragOutKey::mouseDrag (const juce::MouseEvent& e)
{
    HardwareButton::mouseDrag (e);
    // The event's positions are in this key's own coordinates, the design pixels of the face
    // before the editor's scale, so a drag starts after the same distance at every scale.
    if (dragFired || !isFarEnough (e.position - e.mouseDownPosition))
        return;
    dragFired = true;
    if (onDragOut != nullptr)
        onDragOut();
}

} // namespace tsr::ui
