#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tsr::ui
{

/** One square relief tile of N x N pixels: a seamless two-octave noise height field,
    differenced along the diagonal into white (raised) and black (sunken) premultiplied pixels. */
juce::Image makeMouldTile (int size, float cell, float amount, std::uint32_t seed);

/** The relief tiles of key caps and pads, shared by every editor and painter of the process,
    and the knob-cap image cache of the look and feel. */
class MouldTextures
{
public:
    MouldTextures();

    /** The shared set: the living one while any holder keeps it, else a new one. May be called
        from any thread. */
    static std::shared_ptr<MouldTextures> shared();

    const juce::Image textureA1x, textureB1x, textureA2x, textureB2x;

    /** Knob-cap images by key; emptied by its user when it grows too large. */
    std::map<int, juce::Image> capCache;
    /** How many cap images were rendered into the cache: what a cache hit saves is counted. */
    int capRenders = 0;

    /** A large picture that several panels or editors draw alike (a panel's relief, the film
        grain), named by everything it is made from: the one already made under that name while
        any holder still draws it, else the one make gives, kept for the next to ask. So a
        second editor beside an open one renders none of them again. Pictures nobody holds any
        more are dropped whenever a new one is kept. */
    juce::Image sharedImage (const juce::String& key, const std::function<juce::Image()>& make);

private:
    std::mutex imagesLock;
    std::map<juce::String, juce::Image> images;
};

/** Fills a path with texture A or B repeated from the origin, at an opacity; the 2x tile drawn
    at half size where the context's physical pixel scale is 1.5 or more. */
void drawMouldTexture (juce::Graphics& g, const juce::Path& path, bool textureB, float opacity,
                       juce::Point<float> origin);

} // namespace tsr::ui
