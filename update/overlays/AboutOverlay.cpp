#include "AboutOverlay.h"

namespace tsr::ui
{

AboutOverlay::AboutOverlay() = default;

void AboutOverlay::setPage (int newPage)
{
    page = juce::jlimit (0, 2, newPage);
    repaint();
}

void AboutOverlay::close()
{
    setVisible (false);
}

} // namespace tsr::ui
