#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tsr::test
{

/** A mouse event on a component at a position (its own coordinates), with the modifier and
    button flags given, pressed at `down` (the position itself when none is given). Tests hand
    it straight to the component's mouse handlers: no window, no real mouse. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 int clicks = 1, std::optional<juce::Point<float>> down = {})
{
    const auto now = juce::Time::getCurrentTime();
    const auto from = down.value_or (at);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &c, &c, now, from, now, clicks, from != at);
}

inline juce::ModifierKeys leftButton (bool shift = false)
{
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                               (shift ? juce::ModifierKeys::shiftModifier : 0));
}

inline juce::ModifierKeys rightButton()
{
    return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
}

/** A wheel notch: only the signs of the deltas matter to the widgets. */
inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails w;
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

} // namespace tsr::test
