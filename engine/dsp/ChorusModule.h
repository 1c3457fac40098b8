#pragma once

#include "FxModule.h"
#include "GuardedDelayLine.h"
#include "ParamSmoother.h"
#include "PinkNoise.h"
#include "RandomDrift.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>

namespace tsr::dsp
{

/** Modulated-delay chorus in six modes. The mid signal feeds one delay line; each side reads
    its own modulated taps, which pass a four-pole low-pass and are mixed back in a way that
    depends on the mode. DEEP, THICK, VIBRATO and VINTAGE behave like a bucket-brigade chip:
    the line input saturates softly and carries noise that breathes with the signal, and the
    wet low-pass never rises above half the chip's clock. */
class ChorusModule final : public FxModule
{
public:
    /** The choices of the mode parameter. */
    enum Mode
    {
        subtle = 0,
        deep,
        thick,
        vibrato,
        vintage,
        crispStereo
    };

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;
    /** Two SUBTLE modules' frames in one loop, the per-frame work of both on the lanes of one
        vector; other modes run apart. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    void setWetCutoff (float cutoff) noexcept;

    struct Block;

    /** One side of a paired block: its frames and its block's set-up. */
    struct PairRun
    {
        float* left;
        float* right;
        const Block* block;
    };

    /** The block's parameters read, the smoothers started and the wet cutoff set; the mode. */
    int startBlock (const float* padParams, Block& b) noexcept;

    /** SUBTLE on this module over a and partner over b at once, in the plain and the fused form. */
    void runSubtlePair (ChorusModule& partner, const PairRun& a, const PairRun& b, int n) noexcept;
    TSR_FUSED_VECTORS void runSubtlePairFused (ChorusModule& partner, const PairRun& a, const PairRun& b,
                                               int n) noexcept;
    void runSubtlePairAs (ChorusModule& partner, const PairRun& a, const PairRun& b, int n) noexcept;

    /** The frames of one block in one mode; the two wet paths run on the lanes of one vector. */
    template <int Mode>
    void run (float* left, float* right, int n, const Block& b) noexcept;
    /** run compiled for AVX2 with FMA. */
    template <int Mode>
    TSR_FUSED_VECTORS void runFused (float* left, float* right, int n, const Block& b) noexcept;
    template <int Mode>
    void runAs (float* left, float* right, int n, const Block& b) noexcept;

    GuardedDelayLine delay;
    Svf wetA1, wetA2, wetB1, wetB2;
    Svf thickHp1, thickHp2;
    Svf crispHp1, crispHp2;
    Svf sideHp;
    PinkNoise noise;
    RandomDrift wobbleRate, wobbleDepth;

    ParamSmoother rate, depth, mix;
    float phase = 0.0f;
    std::array<float, 4> voicePhase{};
    float inputLevel = 0.0f;
    float inputLevelCoef = 0.0f;
    float fastLevel = 0.0f, slowLevel = 0.0f, duck = 0.0f;
    float fastCoef = 0.0f, slowCoef = 0.0f, duckCoef = 0.0f;

    double sampleRate = 44100.0;
    bool started = false;
};

} // namespace tsr::dsp
