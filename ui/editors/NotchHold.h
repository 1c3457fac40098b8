#pragma once

#include "processor/ControlHold.h"

namespace tsr::ui
{

/** Controls turned by the mouse wheel. No button says when a hand comes or goes, so a burst of
    notches on one control is one hand from its first notch until the wheel has rested for a
    burst's pause or turns another control: a notch that comes on after the hand's edit has ended
    (an undo, a loaded project, another pad) writes nothing until then, when a new burst takes
    hold. Message thread only. */
class NotchHold
{
public:
    explicit NotchHold (juce::UndoManager& history);

    /** A notch of the control acting on target now: writes through the burst's hold (taken once
        the wheel has rested or turns another control) and says whether it did. */
    bool notch (const void* control, const HeldTarget& target, const std::function<void()>& write);

    /** Lets go once the wheel has rested. */
    void letGoIfRested();

private:
    bool rested (double now) const noexcept;

    ControlHold hold;
    const void* turned = nullptr;
    double lastNotch = -1.0e9;
};

} // namespace tsr::ui
