#pragma once

#include "FxModule.h"
#include "PairLanes.h"
#include "RandomDrift.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>

namespace tsr::dsp
{

/** An early sampler's converter: a clock at its own rate, with a slightly wandering period,
    samples and holds the signal and quantises each held value to a continuous bit depth
    (linear or mu-law), optionally after a band-limiting low-pass; the result is mixed with
    the dry signal.

    A converter tick that lands exactly on a frame boundary belongs to the frame that starts
    there, so a converter running at the sample rate returns each frame's own quantised
    input, without a frame of delay. */
class LofiModule final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;

private:
    /** One block's settings of the converter. */
    struct Block
    {
        double ticksPerFrame = 1.0;
        float steps = 1.0f;
        float jitterDepth = 0.0f;
        float mixTarget = 0.0f;
        bool antiAlias = false;
        bool muLaw = false;
    };

    /** Frames handled together: the clock's ticks of a stretch come first. */
    static constexpr int clockStretch = 64;

    /** The converter clock over `count` frames: afterTick[i] is the share of frame i after its
        tick (in [0, 1]), or negative where frame i has none. */
    void runClock (int count, const Block& b, float* afterTick) noexcept;
    template <bool AtMostOneTick>
    void runClockAs (int count, const Block& b, float* afterTick) noexcept;

    /** Both channels' filters and held values on the lanes of vectors, for a block. */
    struct ConverterLanes
    {
        SvfPair antiAliasA, antiAliasB;
        Lanes current, previous;
    };

    /** `n` frames (at most clockStretch) with the clock's ticks: plain, or compiled for AVX2
        with FMA (only where useFusedVectors() says yes), both inlining runAs. The lanes are set
        up outside them, once per block. */
    void run (float* left, float* right, int n, const Block& b, const float* afterTick,
              ConverterLanes& lanes) noexcept;
    TSR_FUSED_VECTORS void runFused (float* left, float* right, int n, const Block& b, const float* afterTick,
                                     ConverterLanes& lanes) noexcept;
    void runAs (float* left, float* right, int n, const Block& b, const float* afterTick,
                ConverterLanes& lanes) noexcept;

    struct Channel
    {
        Svf antiAliasA, antiAliasB;
        float current = 0.0f;
        float previous = 0.0f;
    };

    std::array<Channel, 2> channels{};
    RandomDrift jitter;
    float mix = 0.0f;
    float mixCoefficient = 0.0f;
    double phase = 1.0;
    double sampleRate = 44100.0;
    bool started = false;
};

} // namespace tsr::dsp
