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

    /** Two chains' linear converters run as one loop, the second chain's channels on the
        lanes the first leaves idle, their clocks side by side; with a mu-law converter, or
        sides whose anti-alias filters differ, only the clocks run side by side and each
        converter alone. Each side gets the bits of its own process call. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    /** One block's settings of the converter. */
    struct Block
    {
        double ticksPerFrame = 1.0;
        double converterRate = 44100.0;
        float steps = 1.0f;
        float jitterDepth = 0.0f;
        float mixTarget = 0.0f;
        bool antiAlias = false;
        bool muLaw = false;
    };

    /** The block's settings from the pad's row; changes nothing. */
    Block makeBlock (const float* padParams) const noexcept;
    /** The first block's mix and the anti-alias filters for the block. */
    void beginBlock (const Block& b) noexcept;

    /** Frames handled together: the clock's ticks of a stretch come first. */
    static constexpr int clockStretch = 64;

    /** The converter clock over `count` frames: afterTick[i] is the share of frame i after its
        tick (in [0, 1]), or negative where frame i has none. */
    void runClock (int count, const Block& b, float* afterTick) noexcept;
    struct Clock;
    /** The clocks of two modules over `count` frames each, side by side. */
    static void runClocks (LofiModule& a, LofiModule& b, int count, const Block& blockA, const Block& blockB,
                           float* afterTickA, float* afterTickB) noexcept;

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
    /** run or runFused. */
    void runStretch (float* left, float* right, int count, const Block& b, const float* afterTick,
                     ConverterLanes& lanes, bool fused) noexcept;
    /** The channels' filters and held values on lanes, and back. */
    ConverterLanes loadLanes() const noexcept;
    void storeLanes (const ConverterLanes& lanes) noexcept;
    void runAs (float* left, float* right, int n, const Block& b, const float* afterTick,
                ConverterLanes& lanes) noexcept;

    /** Two modules' converters over `n` frames (at most clockStretch) with their clocks'
        ticks: a's channels on lanes 0 and 1, b's on 2 and 3. */
    struct PairedLanes;
    static void runPair (PairedLanes& lanes, const FxPairSide& a, const FxPairSide& b, int start, int n,
                         const float* afterTickA, const float* afterTickB) noexcept;
    TSR_FUSED_VECTORS static void runPairFused (PairedLanes& lanes, const FxPairSide& a, const FxPairSide& b,
                                                int start, int n, const float* afterTickA,
                                                const float* afterTickB) noexcept;
    static void runPairAs (PairedLanes& lanes, const FxPairSide& a, const FxPairSide& b, int start, int n,
                           const float* afterTickA, const float* afterTickB) noexcept;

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
