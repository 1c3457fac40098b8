#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tsr::ui
{

/** The maker's mark artwork (205 by 214 units), parsed once from the embedded SVG, and its last
    raster. One instance per process, shared by reference count: get() hands out the live one or
    makes a new one, so the artwork is parsed once while some holder keeps it, and rasterised
    again only when the pixel height it is drawn at changes. Message thread, except get(). */
class MarkCache
{
public:
    static constexpr float artworkWidth = 205.0f;
    static constexpr float artworkHeight = 214.0f;

    /** The live instance, or a new one. Any thread: a spin lock guards the handover. */
    static std::shared_ptr<MarkCache> get();

    /** Parses the given SVG text; tests give broken ones. */
    explicit MarkCache (const juce::String& svg);

    /** Draws the artwork fitted and centred in the box; nothing when it could not be parsed. */
    void draw (juce::Graphics& g, juce::Rectangle<float> box);

    bool hasArtwork() const noexcept { return artwork != nullptr; }
    /** How many rasters were made so far. */
    int rasterCount() const noexcept { return rasters; }
    int rasterHeight() const noexcept { return raster.isValid() ? raster.getHeight() : 0; }

    /** The embedded artwork's text. */
    static juce::String embeddedSvg();

private:
    std::unique_ptr<juce::Drawable> artwork;
    juce::Image raster;
    int rasters = 0;

    JUCE_DECLARE_NON_COPYABLE (MarkCache)
};

} // namespace tsr::ui
