#pragma once

#include "FxModule.h"
#include "WideVectors.h"
#include "GuardedDelayLine.h"
#include "ParamSmoother.h"
#include "PinkNoise.h"
#include "RandomDrift.h"
#include "SchroederAllpass.h"
#include "Svf.h"

#include <array>

namespace tsr::dsp
{

/** Stereo feedback delay in five models: tape (glide, wow and flutter, head bump), bucket
    brigade (darker the longer it gets, hiss), clean and rhythmic digital (time changes
    crossfade; rhythmic ducks under the source) and diffused. The tone filters sit in front of
    the line, so the first echo is already shaped and every repeat gets darker; what the loop
    writes is always bounded, whatever the feedback. */
class DelayModule final : public FxModule
{
public:
    /** The choices of the model parameter. */
    enum Model
    {
        character = 0,
        warm,
        clean,
        rhythmic,
        diffused
    };

    /** Beats of the synced divisions "1/32|1/16T|1/16|1/8T|1/16D|1/8|1/4T|1/8D|1/4|1/4D|1/2|1 BAR";
        the chain reads them too, to know how long an echo can still be pending. */
    static constexpr std::array<double, 12> divisionBeats{0.125,     1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5,
                                                          2.0 / 3.0, 0.75,      1.0,  1.5,       2.0,   4.0};

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;
    /** Two CHARACTER delays' frames in one loop in a wide form, the per-frame work of both on
        the lanes of one vector; other models and the plain form run apart. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    /** What one channel's loop does to a line input before it is written. */
    struct FeedbackPath
    {
        Svf hp, toneA, toneB, bump;
        SchroederAllpass diffA, diffB;
        int diffDelay = 0;
    };

    struct Block;
    template <int Model>
    struct Frames;

    /** One side of a paired block: its frames and its block's set-up. */
    struct PairRun
    {
        float* left;
        float* right;
        const Block* block;
    };

    /** The block's parameters read, the smoothers started and the paths set up; the model. */
    int startBlock (const float* padParams, const FxTransport* transport, Block& block) noexcept;

    /** CHARACTER on this module over a and partner over b at once, in the two wide forms. */
    TSR_WIDE_VECTORS void runCharacterPairWide (DelayModule& partner, const PairRun& a, const PairRun& b,
                                                int n) noexcept;
    TSR_FUSED_VECTORS void runCharacterPairFused (DelayModule& partner, const PairRun& a, const PairRun& b,
                                                  int n) noexcept;
    TSR_WIDE_VECTORS void runCharacterPairAs (DelayModule& partner, const PairRun& a, const PairRun& b,
                                              int n) noexcept;

    void setUpPaths (int model, float toneCutoff, float highPass) noexcept;

    /** The frames of one block in one model in the most capable form allowed. */
    template <int Model>
    void runIn (float* left, float* right, int n, const Block& b) noexcept;
    /** Both channels on the lanes of one vector, the loop's filters in series. */
    template <int Model>
    void run (float* left, float* right, int n, const Block& b) noexcept;
    /** The loop's filters as one skewed chain (SkewedSvfChain), compiled for AVX2: run's bits. */
    template <int Model>
    TSR_WIDE_VECTORS void runWide (float* left, float* right, int n, const Block& b) noexcept;
    /** runWide compiled with FMA. */
    template <int Model>
    TSR_FUSED_VECTORS void runFused (float* left, float* right, int n, const Block& b) noexcept;
    template <int Model>
    TSR_WIDE_VECTORS void runSkewedAs (float* left, float* right, int n, const Block& b) noexcept;

    std::array<FeedbackPath, 2> paths;
    std::array<GuardedDelayLine, 2> lines;
    RandomDrift drift;
    PinkNoise noise;

    float timeNow = -1.0f, timeFrom = 0.0f, timeTo = 0.0f;
    float xfade = 1.0f, xfadeStep = 0.0f;
    float flutterPhase = 0.0f;

    ParamSmoother mix, feedback;
    float level = 0.0f, levelCoef = 0.0f;
    float duckEnv = 0.0f, duckAttack = 0.0f, duckRelease = 0.0f;

    double sampleRate = 44100.0;
    bool started = false;
};

} // namespace tsr::dsp
