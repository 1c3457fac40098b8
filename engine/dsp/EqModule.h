#pragma once

#include "FxModule.h"
#include "ParamSmoother.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>

namespace tsr::dsp
{

/** Three-band equaliser: a gentle low shelf, a mid bell whose bandwidth narrows as its gain
    grows, and a high shelf, each a trapezoidal state-variable filter with a gain-dependent
    output mix. All seven controls glide; coefficients follow every 16 samples. */
class EqModule final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;

    /** Two chains' EQs at rest run their pipelined bands as two recursions in one loop, so the
        processor overlaps their latencies; gliding controls, or the plain form, decline. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    enum Band
    {
        lowShelf,
        midBell,
        highShelf,
        numBands
    };

    // Smoothed controls, in this order: gains in dB, frequencies in log2 Hz, the mid Q.
    enum Control
    {
        lowGain,
        lowFreq,
        midGain,
        midFreq,
        midQ,
        highGain,
        highFreq,
        numControls
    };

    using Targets = std::array<float, numControls>;

    /** The block's control targets from the pad's row; changes nothing. */
    static Targets readTargets (const float* padParams) noexcept;
    /** The block's targets; the first block's smoothers start on them. */
    Targets beginBlock (const float* padParams) noexcept;
    /** Whether every control rests on the set-up in use, so the whole block runs on it. */
    bool resting (const Targets& targets) const noexcept;
    /** The glides' one step of a resting block. */
    void stepResting (const Targets& targets) noexcept;

    void updateCoefficients() noexcept;
    /** The three bands on both channels, one band after the other on every frame: plain, or
        compiled for AVX2 with FMA (only where useFusedVectors() says yes), both inlining
        tickBothChannelsAs. */
    void tickBothChannels (float* left, float* right, int count) noexcept;
    TSR_FUSED_VECTORS void tickBothChannelsFused (float* left, float* right, int count) noexcept;
    void tickBothChannelsAs (float* left, float* right, int count) noexcept;

    /** The same with the three bands of both channels on six lanes of one 256-bit register,
        each band a frame behind the one before it, so a frame's bands no longer wait for each
        other: every lane takes tickBothChannels' operations for its band and channel, the same
        bits. Only where useWideVectors() says yes. */
    TSR_WIDE_VECTORS void tickPipelinedWide (float* left, float* right, int count) noexcept;
    struct Pipeline;
    /** tickPipelinedWide of two modules at once, a over its frames and b over its own. */
    TSR_WIDE_VECTORS static void tickPipelinedPairWide (EqModule& a, EqModule& b, const FxPairSide& sideA,
                                                        const FxPairSide& sideB, int count) noexcept;

    std::array<std::array<Svf, numBands>, 2> filters{};
    std::array<ParamSmoother, numControls> smoothers{};
    double sampleRate = 44100.0;
    bool primed = false;
    std::array<float, numControls> coefficientsFrom{}; // the smoothed controls of the set-up in use
    bool coefficientsValid = false;
};

} // namespace tsr::dsp
