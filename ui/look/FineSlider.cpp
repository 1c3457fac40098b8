/*
 * Sorts presses into right clicks, which only fire a hook, and drags, which go on to the
 * framework's slider. The rightPress flag carries that choice from press to release.
 */
#include "ui/look/FineSlider.h"

#include "ui/look/MouseInput.h"

#include <utility>

namespace tsr::ui
{

FineSlider::FineSlider() : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setRange (0.0, 1.0, 0.0);
    // The sweep is 1.56 pi, about 281 degrees, centred on 2 pi, the top of the dial.
    setRotaryParameters (juce::MathConstants<float>::pi * 1.22f, juce::MathConstants<float>::pi * 2.78f,
                         true);
    setMouseDragSensitivity (dragPixels);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void FineSlider::mouseDown (const juce::MouseEvent& e)
{
    pressHand = handOf (e.source);
    rightPress = e.mods.isPopupMenu();
    if (rightPress)
    {
        if (onRightClick != nullptr)
            onRightClick();
        return;
    }
    if (onPress != nullptr)
        onPress();
    // SHIFT is read from the machine at the press only: letting go of it mid-drag keeps the
    // fine travel until the next press.
    setMouseDragSensitivity (shiftHeld (e) ? fineDragPixels : dragPixels);
    juce::Slider::mouseDown (e);
}

void FineSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The modifier test also holds the value still when a popup click joins a drag begun normally.
    if (rightPress || e.mods.isPopupMenu())
        return;
    juce::Slider::mouseDrag (e);
}

void FineSlider::mouseUp (const juce::MouseEvent& e)
{
    // The slider never saw a right press, so its release is withheld too, and the flag is cleared.
    if (std::exchange (rightPress, false))
        return;
    juce::Slider::mouseUp (e);
}

void FineSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick != nullptr)
        onDoubleClick();
}

} // namespace tsr::ui
