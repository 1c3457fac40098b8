#include "SnapshotSubject.h"

#include <cmath>

namespace tsr::snapshot
{

juce::Image renderComponent (juce::Component& component, float scale)
{
    const int width = juce::jmax (1, (int)std::ceil ((float)component.getWidth() * scale));
    const int height = juce::jmax (1, (int)std::ceil ((float)component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

} // namespace tsr::snapshot
