#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tsr::ui
{

/** One relief feature of a panel, in the panel's coordinates. */
struct MouldFeature
{
    /** Kinds; any other value is a plain plate. */
    enum Kind
    {
        plainPlate = 0,
        raisedCard = 1,
        recessedWell = 2,
        engravedGroove = 3,
        screenWindow = 4,
        screwHead = 5
    };

    juce::Rectangle<float> bounds;
    int kind = plainPlate;
    /** The chamfer or corner size; unused by screw heads. */
    float corner = 0.0f;
};

} // namespace tsr::ui
