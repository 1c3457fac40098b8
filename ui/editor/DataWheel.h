#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsr
{

/** A jog wheel: a drag around its centre or a mouse-wheel notch turns it, and onTurn is called
    once per detent (48 to a turn) with +1 or -1 and whether SHIFT was held. Its angle only
    shows the motion: it starts at 0 and is never wrapped. */
class DataWheel : public juce::Component, public juce::SettableTooltipClient
{
public:
    DataWheel();

    std::function<void (int direction, bool fine)> onTurn;
    /** A hand pressed the wheel to turn it by dragging. */
    std::function<void()> onPress;
    /** A turn by dragging has ended (the button is up). */
    std::function<void()> onTurnEnd;

    /** True from a press on the wheel to its release: the hand is on it. */
    bool isHeld() const noexcept { return held; }
    /** The hand (ui::handOf) that pressed the wheel last. */
    int hand() const noexcept { return pressHand; }

    /** One detent in radians: 2 pi / 48. */
    static constexpr float detent = 0.1308997f;

    float getRotation() const noexcept { return rotation; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    /** The pointer's angle about the centre: 0 straight up, growing clockwise. */
    float angleOf (juce::Point<float> p) const;

    float rotation = 0.0f;
    float lastAngle = 0.0f;
    float residual = 0.0f;
    bool held = false;
    int pressHand = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataWheel)
};

} // namespace tsr
