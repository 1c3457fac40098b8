#pragma once

#include "AntiAliasedCurve.h"
#include "FloatLanes.h"
#include "FxModule.h"
#include "ParamSmoother.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>

namespace tsr::dsp
{

/** Adds new harmonics above a corner frequency: the band above the corner is level-normalised,
    driven through a blend of an odd (tanh) and an even (√(u² + 1) − 1) curve, stripped of what
    is still correlated with the band itself, brought back to the band's level, high-passed
    again and added to the untouched dry signal. The normalisation makes the harmonic density
    independent of how loud the material is. */
class ExciterModule final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;

    /** Two chains' exciters as one loop: the second chain's channels on the float lanes the
        first leaves idle, the double stages of both chains on the four lanes of one vector. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

    /** The even curve's antiderivative, (asinh u + u √(u² + 1)) / 2 − u, for both lanes. */
    static DoubleLanes evenIntegralLanes (DoubleLanes u) noexcept;

private:
    struct Channel
    {
        Svf band, post;
        float level = 0.0f;
        AntiAliasedCurve odd, even;
        float prevIn = 0.0f;
        float meanXY = 0.0f;
        float meanXX = 0.0f;
    };

    static constexpr int coefficientInterval = 16; // samples per filter set-up and per stretch

    /** What a block's parameters resolve to. */
    struct Block
    {
        float freqTarget, drive, colour, amountTarget;
    };

    /** The block's parameters; the smoothers start from them on the first block. */
    Block beginBlock (const float* padParams) noexcept;
    /** The corner's smoother over the next `count` samples, and the filters set up for it. */
    void advanceCorner (float freqTarget, int count) noexcept;

    /** One stretch of frames, both channels side by side: the band and its level give the
        curve inputs, the curves' antiderivatives are worked out together, then the outputs. */
    void processStretch (float* left, float* right, int count, float drive, float colour,
                         float amountTarget) noexcept;
    /** processStretch compiled for AVX2 with FMA. */
    TSR_FUSED_VECTORS void processStretchFused (float* left, float* right, int count, float drive, float colour,
                                                float amountTarget) noexcept;
    template <bool fused>
    void processStretchAs (float* left, float* right, int count, float drive, float colour,
                           float amountTarget) noexcept;

    /** processStretch of two modules at once, a's channels on float lanes 0 and 1 and b's on 2
        and 3: plain, compiled for AVX2, or for AVX2 with FMA. */
    static void processPairStretch (ExciterModule& a, ExciterModule& b, const FxPairSide& sideA,
                                    const FxPairSide& sideB, int start, int count, const Block& blockA,
                                    const Block& blockB) noexcept;
    TSR_WIDE_VECTORS static void processPairStretchWide (ExciterModule& a, ExciterModule& b, const FxPairSide& sideA,
                                                         const FxPairSide& sideB, int start, int count,
                                                         const Block& blockA, const Block& blockB) noexcept;
    TSR_FUSED_VECTORS static void processPairStretchFused (ExciterModule& a, ExciterModule& b,
                                                           const FxPairSide& sideA, const FxPairSide& sideB,
                                                           int start, int count, const Block& blockA,
                                                           const Block& blockB) noexcept;
    template <bool fused>
    static void processPairStretchAs (ExciterModule& a, ExciterModule& b, const FxPairSide& sideA,
                                      const FxPairSide& sideB, int start, int count, const Block& blockA,
                                      const Block& blockB) noexcept;

    std::array<Channel, 2> channels{};
    ParamSmoother freqLog; // log2 of the corner in Hz
    ParamSmoother amount;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float momentCoef = 0.0f;
    double sampleRate = 44100.0;
    bool started = false;
    float filtersCorner = 0.0f; // the smoothed log2 corner the filters were set up for
    bool filtersValid = false;
};

} // namespace tsr::dsp
