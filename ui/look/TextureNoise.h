#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace tsr::ui
{

// Every texture of the face is drawn from these: the same seeds give the same picture on every
// run and every machine.

/** The 32-bit lowbias32 mixing finaliser. */
constexpr std::uint32_t mixBits (std::uint32_t v) noexcept
{
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

/** A uniform number in [0, 1) from the low 24 bits of a draw. */
constexpr float unitFromBits (std::uint32_t bits) noexcept
{
    return (float)(bits & 0xffffffu) / 16777216.0f;
}

/** The generator of the textures' random draws: the state advances by 0x9E3779B9 and each
    draw is the mixed state. */
struct TextureRandom
{
    std::uint32_t state = 0;

    std::uint32_t nextBits() noexcept
    {
        state += 0x9E3779B9u;
        return mixBits (state);
    }

    /** u: a uniform number in [0, 1). */
    float next() noexcept { return unitFromBits (nextBits()); }

    /** True with the given probability. */
    bool chance (float probability) noexcept { return next() < probability; }
};

/** The lattice value of the value noise at (i, j): a number in -1..1. */
float latticeNoise (std::int32_t i, std::int32_t j, std::uint32_t seed) noexcept;

/** Smooth noise in -1..1: lattice values at whole coordinates, smoothstep-interpolated between.
    A period of 1 or more makes it tile with that period; 0 means no period. */
float valueNoise (float x, float y, std::uint32_t seed, int period = 0) noexcept;

/** The value noise (without period) along one row of sample points x_k = (firstX + k) x xScale,
    with the lattice values of a row computed once: exactly what valueNoise gives there, only
    faster for whole images. */
class ValueNoiseRow
{
public:
    ValueNoiseRow (int firstX, int count, float xScale, std::uint32_t seed);

    /** Fills out[k] with the noise at (x_k, y) for every sample point. */
    void evaluate (float y, float* out);

private:
    std::vector<std::uint32_t> columnTerms;
    std::vector<std::int32_t> cells;
    std::vector<float> weights;
    std::int32_t firstCell = 0;
    std::int32_t cachedRow = 0;
    bool haveRow = false;
    std::vector<float> latticeTop, latticeBottom;
    std::vector<float> alongTop, alongBottom;
};

/** Adds a relief shading lit from the top left to an area of an opaque image: a height field of
    two noise octaves of the given feature size, differenced along the diagonal and scaled by
    the strength. Only the colour bytes are written; a single-channel image is left as it is. */
void embossNoise (juce::Image& image, juce::Rectangle<int> area, float featureSize, float strength,
                  std::uint32_t seed);

} // namespace tsr::ui
