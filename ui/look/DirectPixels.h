#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tsr::ui
{

/** The pixels behind a Graphics, for a painter that would otherwise make several of the
    framework's passes over the same pixels: the software renderer's target image, its device
    transform and its clip. What such a painter writes is what the framework's own calls would
    have written: it takes the colours, gradients and picture positions from the renderer's state
    as those calls would, and blends with the framework's pixel arithmetic, only all in one pass.
    Message thread. */
class DirectPixels
{
public:
    /** Nothing unless g draws with the software renderer without rotation and its clip is a
        list of rectangles. Most of what follows needs an RGB target (targetIsRgb). Each call that
        writes pixels reads the target's layout first and, for one it was not made for, writes
        nothing and returns false, so that the framework draws instead. */
    static std::optional<DirectPixels> of (juce::Graphics& g);
    /** True when the target is RGB with its pixels three bytes apart (an image's own) or four (a
        window's back buffer on a 32-bit display), in rows of either direction: the layouts the
        writes below are made for. */
    bool targetIsRgb() const;
    /** The image g draws into. */
    juce::Image& target() const;

    /** Where g's origin lands in the pixels it paints into, whatever the clip and whether or not
        the writes below are enabled; nothing unless g draws with the software renderer. */
    static std::optional<juce::Point<float>> deviceOrigin (juce::Graphics& g);
    /** The transform from g's coordinates to the pixels it paints into, likewise. */
    static std::optional<juce::AffineTransform> deviceTransform (juce::Graphics& g);

    /** Tests turn it off to paint the framework's own result, to compare. */
    static inline bool enabled = true;
    /** The calls of blendLayers so far, for tests to see which way a paint went. */
    static inline int blends = 0;

    /** The clip's rectangles, in device pixels. */
    const juce::RectangleList<int>& clipRectangles() const;

    /** The device pixels wholly within area (in g's coordinates): for an area of whole units,
        the pixels g.excludeClipRegion (area) takes out of the clip. */
    juce::Rectangle<int> pixelsWithin (juce::Rectangle<float> area) const;

    /** Where g.drawImageTransformed (image, t) puts the image's first pixel when it copies the
        image pixel for pixel; nothing when it would resample it. Drawn at low resampling quality
        (as CachedLayer::blit draws), or else at the quality g has now. */
    std::optional<juce::Point<int>> copiedAt (const juce::AffineTransform& t, bool atLowQuality) const;

    /** True when the current fill is opaque: an image drawn now is drawn at full opacity. */
    bool fillIsOpaque() const;

    /** The current fill colour, as a fill blends it. */
    juce::PixelARGB fillColour() const;

    /** The current fill's gradient as a fill blends it, one colour per row of device pixels. */
    class RowGradient
    {
    public:
        /** The colour a fill blends into every pixel of device row y. */
        juce::PixelARGB at (int y) noexcept;
        bool isValid() const noexcept { return linear.has_value(); }

    private:
        friend class DirectPixels;
        juce::HeapBlock<juce::PixelARGB> table;
        std::optional<juce::RenderingHelpers::GradientPixelIterators::Linear> linear;
    };
    /** False unless the current fill is a linear gradient whose colour changes only from row to
        row (a vertical one, as the renderer finds it in device pixels). */
    bool captureGradient (RowGradient& rows) const;

    /** True when fillAround can draw: the clip, with hole taken out, is a rectangle with that
        hole or without it. */
    bool canFillAround (juce::Rectangle<int> hole) const;

    /** Fills path (in g's coordinates) with the current fill, a colour or a linear gradient, as
        g.fillPath would with hole (device pixels) taken out of the clip (see canFillAround).
        The framework would cut the hole out of the path's coverage row by row; this leaves the
        coverage whole and steps over the hole's pixels. False, with nothing drawn, unless the
        target is RGB (targetIsRgb), canFillAround holds and the fill is a colour or a linear
        gradient. */
    bool fillAround (const juce::Path& path, juce::Rectangle<int> hole) const;

    /** A picture copied pixel for pixel with its first pixel at a device position. */
    struct Placed
    {
        const juce::Image& image;
        juce::Point<int> at;
    };

    /** Draws an opaque (RGB) picture into the clip as g.drawImageTransformed copies it at full
        opacity, into an RGB or an ARGB target; false, with nothing drawn, for another target or
        a picture that is not RGB. */
    bool copyOpaque (Placed picture) const;

    /** Draws a picture with alpha as g.drawImageTransformed copies it at full opacity, except
        its pixels in hole (device pixels): round a hole without cutting it out of the clip.
        False, with nothing drawn, unless the target is RGB and the picture ARGB. */
    bool copyAround (Placed picture, juce::Rectangle<int> hole) const;

    /** True when both pictures have alpha and cover area, as blendLayers needs. */
    static bool canBlendLayers (juce::Rectangle<int> area, Placed under, Placed over);

    /** Paints the device pixels of area that the clip holds as the framework paints them with
        these calls in turn, all of them covering area whole: under drawn, a fill of colour, a
        fill of the gradient, over drawn (see canBlendLayers). False, with nothing drawn, unless
        the target is RGB and rows holds a gradient. */
    bool blendLayers (juce::Rectangle<int> area, Placed under, juce::PixelARGB colour, RowGradient& rows,
                      Placed over) const;

private:
    explicit DirectPixels (juce::LowLevelGraphicsSoftwareRenderer& r) : renderer (r) {}
    /** Calls row (target's pixel, picture's pixel, width) for each row of the picture within
        the clip and outside hole, dest and from being the target's and the picture's pixels. */
    template <typename Row>
    void eachRow (Placed picture, const juce::Image::BitmapData& dest, const juce::Image::BitmapData& from,
                  juce::Rectangle<int> hole, const Row& row) const;
    juce::RenderingHelpers::SoftwareRendererSavedState& state() const;

    juce::LowLevelGraphicsSoftwareRenderer& renderer;
};

} // namespace tsr::ui
