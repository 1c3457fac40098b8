#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** Where the chassis prints the page's title: the band at the top of the page window (the
    page block), clear of the screws that hold the window at its two upper corners. */
juce::Rectangle<float> pageTitleBox (juce::Rectangle<int> pageBlock);

} // namespace tsr::ui
