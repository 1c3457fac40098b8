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
    /** Lets go of the grain; the shared set drops it unless another overlay still draws it. */
    ~GrainOverlay() override;

    void setOpacity (float newOpacity);
    float getOpacity() const noexcept { return opacity; }

    /** The grain of a given size in physical pixels; the same for the same size on every call. */
    static juce::Image makeGrain (int width, int height);

    const juce::Image& grainImage() const noexcept { return grain; }

    /** Blends the part of grain within areas (in pixels of both images) onto target, as drawing
        grain over target at opacity through the framework with areas as its clip does, pixel
        for pixel; false, with nothing done, for an opacity the framework draws another way.
        target is RGB, grain ARGB. */
    static bool blendGrain (juce::Image& target, const juce::Image& grain, const juce::RectangleList<int>& areas,
                            float opacity);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Lays the grain straight on the pixels g paints into, when they are the grain's own one
        for one (the face's picture); false when the framework has to draw it. */
    bool blendIntoPicture (juce::Graphics& g);
    float opacity = 1.0f;
    juce::Image grain;
    /** From the grain's pixels to the overlay's units, as the last paint laid it. */
    juce::AffineTransform grainToLocal;
    /** Where the grain of each size is kept, so every editor of the process draws the one. */
    std::shared_ptr<MouldTextures> textures;
};

} // namespace tsr::ui
