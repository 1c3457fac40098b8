#pragma once

#include "ui/look/EditorEnvironment.h"

namespace tsr::ui
{

/** SHIFT as a mouse event carries it, or as the editor's environment sees it now. */
inline bool shiftHeld (const juce::MouseEvent& e)
{
    return e.mods.isShiftDown() || EditorEnvironment::current().currentModifiers().isShiftDown();
}

/** The hand an input source is: 0 for the mouse, another number for each finger and pen. Two
    hands at once hold each their own control. */
inline int handOf (const juce::MouseInputSource& source) noexcept
{
    // JUCE numbers the fingers from 0 within their type, up to 100.
    return (int)source.getType() * 128 + source.getIndex();
}

/** The direction of a wheel event: the vertical delta's sign, else the horizontal one's, else 0;
    the size of a notch never matters. */
inline int wheelDirection (const juce::MouseWheelDetails& wheel) noexcept
{
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    return delta > 0.0f ? 1 : (delta < 0.0f ? -1 : 0);
}

} // namespace tsr::ui
