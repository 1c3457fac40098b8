#include "ui/look/PanelCache.h"

#include "ui/look/ReliefRenderer.h"

#include <cmath>

namespace tsr::ui
{

void PanelCache::draw (juce::Graphics& g, juce::Rectangle<int> bounds,
                       const std::vector<MouldFeature>& features, bool defer)
{
    const float s = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const bool haveImage = cached.isValid();

    if (haveImage && cachedBounds == bounds && std::abs (cachedScale - s) <= 0.001f)
        stale = false;
    else if (defer && haveImage)
        stale = true;
    else
    {
        cached = renderRelief (bounds, features, s);
        cachedScale = s;
        cachedBounds = bounds;
        stale = false;
    }

    juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (cached, bounds.toFloat());
}

} // namespace tsr::ui
