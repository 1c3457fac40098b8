/*
 * Turns a subject into an image: its component is made, sized, painted at the scale and, if asked,
 * cropped.
 */
#include "SnapshotSubject.h"

#include <cmath>

namespace tsr::snapshot
{

juce::Image renderComponent (juce::Component& component, float scale)
{
    // Rounding up keeps a partly covered last pixel, so 85 at 1.5 gives 128, and an empty
    // component still gets a valid one-pixel image.
    const int width = juce::jmax (1, (int)std::ceil ((float)component.getWidth() * scale));
    const int height = juce::jmax (1, (int)std::ceil ((float)component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

juce::Image drawSubject (const SnapshotSubject& subject, float scale)
{
    // Held until the component has gone: it reads the clocks as it closes too.
    const HeldClock clock;
    const ui::EditorEnvironment::ScopedEnvironment held (clock);
    const auto component = subject.make();
    component->setBounds (0, 0, subject.width, subject.height);
    auto image = renderComponent (*component, scale);
    if (subject.crop == nullptr)
        return image;
    // The crop is scaled and rounded outwards, then limited to the image.
    const auto kept = (subject.crop (*component).toFloat() * scale).getSmallestIntegerContainer();
    return image.getClippedImage (kept.getIntersection (image.getBounds()));
}

} // namespace tsr::snapshot
