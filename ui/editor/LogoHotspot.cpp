#include "LogoHotspot.h"

namespace tsr
{

LogoHotspot::LogoHotspot()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LogoHotspot::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag, or that was carried off the logo, is not a click.
    if (onClick != nullptr && !e.mouseWasDraggedSinceMouseDown() &&
        getLocalBounds().contains (e.getPosition()))
        onClick();
}

} // namespace tsr
