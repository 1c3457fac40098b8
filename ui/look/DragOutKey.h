#pragma once

#include "ui/look/HardwareButton.h"

#include <functional>

namespace tsr::ui
{

/** A key from which something is dragged out of the instrument into the host (a pattern as a
    MIDI file, say): a cream key showing the drag handle beside its text. It clicks like any
    key; once the pointer, pressed on it, has moved far enough it calls onDragOut, once per
    press, and the owner starts the external drag. Message thread only. */
class DragOutKey : public HardwareButton
{
public:
    explicit DragOutKey (const juce::String& name);

    /** How far, in whole design pixels, the pointer must move from the press to start a drag. */
    static constexpr int dragDistance = 7;

    /** Whether a pointer this far from its press has moved far enough: the distance is rounded
        to whole design pixels first, so 6.5 px counts and 6.4 px does not. */
    static bool isFarEnough (juce::Point<float> offset) noexcept;

    /** Starts the external drag; set by the owner. */
    std::function<void()> onDragOut;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    bool dragFired = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragOutKey)
};

} // namespace tsr::ui
