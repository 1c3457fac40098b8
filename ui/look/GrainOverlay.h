#pragma once

#include "ui/look/MouldTextures.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsr::ui
{

/** Film grain over the whole editor: a fixed-seed noise image in physical pixels, drawn at the
    overlay's opacity. It lets every click pass through to what lies below. */
class GrainOverlay : public juce::Component
{
public:
    GrainOverlay();

    void setOpacity (float newOpacity);
    float getOpacity() const noexcept { return opacity; }

    /** The grain of a given size in physical pixels; the same for the same size on every call. */
    static juce::Image makeGrain (int width, int height);

    const juce::Image& grainImage() const noexcept { return grain; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float opacity = 1.0f;
    juce::Image grain;
    /** Where the grain of each size is kept, so every editor of the process draws the one. */
    std::shared_ptr<MouldTextures> textures;
};

} // namespace tsr::ui
