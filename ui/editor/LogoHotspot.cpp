#include "LogoHotspot.h"

namespace tsr
{

LogoHotspot::LogoHotspot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LogoHotspot::mouseUp (const juce::MouseEvent& e)
{
    if (onClick != nullptr && getLocalBounds().contains (e.getPosition()))
        onClick();
}

} // namespace tsr
