/*
 * Steps a normalised value through a target's hooks, checking both before get is called.
 */
#include "ui/look/FocusTarget.h"

namespace tsr::ui
{

float nudgedFocusValue (const FocusTarget& target, int direction, bool fine)
{
    // From 0.5 with step 0.01, one fine nudge up gives 0.5025.
    const float scale = fine && !target.wholeSteps ? 0.25f : 1.0f;
    return juce::jlimit (0.0f, 1.0f, target.get() + (float)direction * target.step * scale);
}

bool nudgeFocusTarget (const FocusTarget& target, int direction, bool fine)
{
    if (target.get == nullptr || target.set == nullptr)
        return false;
    target.set (nudgedFocusValue (target, direction, fine));
    return true;
}

} // namespace tsr::ui
