#pragma once

#include "ui/look/MouldFeature.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tsr::ui
{

/** Renders the moulded relief of a panel into an opaque image at a pixel scale: ground, plates,
    cards, wells, grooves and screen windows, light, mottle and embossing, vignette, light
    pools, scratches, chips, frame and screws. Expensive (a whole chassis takes tens of
    milliseconds), so panels keep the result in a PanelCache. Deterministic: the same size,
    scale and features give the same pixels. */
juce::Image renderRelief (juce::Rectangle<int> bounds, const std::vector<MouldFeature>& features,
                          float scale);

} // namespace tsr::ui
