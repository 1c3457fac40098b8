/*
 * Groups wheel notches into bursts by the time between them and by the control they turn.
 */
#include "NotchHold.h"

#include "processor/RegionGesture.h"
#include "ui/look/EditorEnvironment.h"

namespace tsr::ui
{

NotchHold::NotchHold (juce::UndoManager& history) : hold (history, nullptr) {}

bool NotchHold::rested (double now) const noexcept
{
    return now - lastNotch > RegionGesture::pauseMs;
}

bool NotchHold::notch (const void* control, const HeldTarget& target, const std::function<void()>& write)
{
    const double now = EditorEnvironment::current().highResolutionMillis();
    if (rested (now) || control != turned)
        hold.take (target);
    turned = control;
    // Stamped whether or not the move below writes, so steady notches keep a burst going even
    // after its hold has ended.
    lastNotch = now;
    return hold.move (target, write);
}

void NotchHold::letGoIfRested()
{
    if (rested (EditorEnvironment::current().highResolutionMillis()))
        hold.letGo();
}

} // namespace tsr::ui
