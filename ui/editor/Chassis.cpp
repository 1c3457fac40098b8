/*
 * Hands each paint to onPaint, drawing nothing while it is unset.
 */
#include "Chassis.h"

namespace tsr
{

Chassis::Chassis() = default;

Chassis::~Chassis() = default;

void Chassis::paint (juce::Graphics& g)
{
    if (onPaint != nullptr)
        onPaint (g);
}

} // namespace tsr
