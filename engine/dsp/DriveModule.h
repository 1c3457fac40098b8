#pragma once

#include "AntiAliasedCurve.h"
#include "FxModule.h"
#include "FxOversampler.h"
#include "ParamSmoother.h"
#include "StereoLanes.h"
#include "Svf.h"
#include "WideVectors.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace tsr::dsp
{

/** CRISP's attack measure from the ratio of its fast follower to its slow one: 2.5 log10 of
    the ratio, clamped to 0..1; from 2.52 on the logarithm is above 0.4014, so the clamp
    alone decides. */
inline float crispTransient (float ratio) noexcept
{
    return clampedLogRatio (ratio, 2.5f, 2.52f);
}

/** Saturation with five models (WARMTH, THICK, CRISP, DIST, MULTIBAND) at four times the sample
    rate: anti-aliased curves behind a level normaliser (the response control), a static level
    compensation per model and drive, a post-curve tilt, an output trim and a parallel mix.
    The mix is made at the oversampled rate, so the dry share passes the same up- and
    down-sampling filters as the wet one: a plain delay cannot follow their phase, which
    turns from about 4.4 samples at low frequencies to over 5 near 20 kHz, and a parallel
    blend with it would notch the top octave. */
class DriveModule final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;
    /** WARMTH or DIST beside the partner's same model, each side's two channels on two of the
        four float lanes and its two doubles on two of the four double lanes, in the wide and
        fused forms. Other models, mixed models, the plain form and sides at different rates run
        their curves each alone between oversamplers that still go up (where both sides take
        the same form) and down together. Each side gets the bits of its own process call. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    /** Every recursion of the models, both channels side by side on vector lanes. */
    struct Channels
    {
        AntiAliasedLanes warmth, thickBody, thickUpper, crisp, distHard, distSoft, multiMid, multiTop;
        DcBlockerLanes dcBlocker;
        SvfLanes preShelf, highPass650;
        // THICK's 30 Hz high-pass beside its 300 Hz band-pass, which runs a sample behind on
        // the high-pass's driven output (`thickDriven`, the sample before's).
        SvfLanes highAndBand;
        Lanes thickDriven{};
        // WARMTH's de-emphasis shelf beside its 90 Hz bell, which runs a sample behind.
        SvfLanes shelfAndBell;
        SvfLanes crispBand; // the 700 Hz low-pass beside the 4200 Hz high-pass
        // Two-pole crossovers, each a pair of low-pass filters beside a pair of high-pass ones.
        std::array<SvfLanes, 2> crossover150;
        std::array<SvfLanes, 2> crossoverUpper; // at 2500 Hz, splitting the upper band into mid and top
        std::array<SvfLanes, 2> crossoverLow;   // at 2500 Hz, the low band through the same split
        OnePoleLanes distLimit, crispResidualA, crispResidualB, tiltSplit, distSplit;
        FollowerLanes warmthLevel, thickLevel;
        FollowerLanes crispLevels; // the fast follower beside the slow one
        Lanes warmthSmooth{};
        Lanes meanSquare{};
        Lanes normaliser{};
    };

    /** Everything a block's models read besides the channels' own state. */
    struct BlockSettings
    {
        int model;
        float response;
        float lowTilt, highTilt;
        float lowDrive, topDrive;
        float cLow, cMid, cTop, cBand;
    };

    /** A block's settings and the module's follower shares, on every lane, held where the
        output's stores cannot reach them, so the loops need not read them again. */
    struct Shares
    {
        Lanes meanSquare, lowTilt, highTilt, lowDrive, topDrive, cLow, cMid, cTop, cBand;
        Lanes thickAttack, thickRelease, crispAttack, crispRelease, warmthAttack, warmthRelease;
    };

    /** Both channels' sample between the two halves of a model: the inputs of its curves
        (at most two), their antiderivatives, the normaliser and what the output half needs
        of the input half. */
    struct Staged
    {
        std::array<DoubleLanes, 2> in;
        std::array<DoubleLanes, 2> integral;
        std::array<Lanes, 3> keep;
        Lanes n;
    };

    /** Oversampled samples whose curve inputs are gathered before their antiderivatives. */
    static constexpr int stretchLength = 32;

    /** A chunk's settings and the drive's target, read from the row once its smoothers and
        mix gains are set up. */
    struct ChunkSetUp
    {
        BlockSettings block;
        float W;
    };

    void processChunk (float* left, float* right, int n, const float* padParams);
    /** A chunk's model over its oversampled samples, in the form the processor allows. */
    void saturate (juce::dsp::AudioBlock<float>& oversampled, const ChunkSetUp& setUp) noexcept;
    /** The oversampler's form on the way down, and on the way up for a model. */
    static VectorForm samplingForm() noexcept;
    static VectorForm upFormFor (int model) noexcept;
    ChunkSetUp setUpChunk (const float* padParams, int n) noexcept;
    /** The records the paired models run hold each channel's value on lanes 2 and 3 as on 0 and
        1, so that a pair may carry only lanes 0 and 1 and give the copies back. */
    bool pairLanesAreCopies (int model) const noexcept;
    /** WARMTH or DIST over this module's oversampled block and the partner's, both sides'
        channels on four float lanes and their curves on four double lanes. */
    template <int model>
    TSR_WIDE_VECTORS void saturatePairAs (DriveModule& partner, float* const* upA, float* const* upB, int total,
                                          float WA, float WB, const BlockSettings& a, const BlockSettings& b) noexcept;
    template <int model>
    TSR_WIDE_VECTORS void saturatePairWide (DriveModule& partner, float* const* upA, float* const* upB, int total,
                                            float WA, float WB, const BlockSettings& a,
                                            const BlockSettings& b) noexcept;
    template <int model>
    TSR_FUSED_VECTORS void saturatePairFused (DriveModule& partner, float* const* upA, float* const* upB, int total,
                                              float WA, float WB, const BlockSettings& a,
                                              const BlockSettings& b) noexcept;
    void prepareMixGains (int n, float K, float outTarget, float mixTarget) noexcept;
    template <int model>
    void saturateBlock (float* const* up, int total, float W, const BlockSettings& block) noexcept;
    /** saturateBlock compiled for AVX2: the same steps, its antiderivatives four lanes wide;
        with `fusedIntegrals`, those antiderivatives in their FMA form. */
    template <int model, bool fusedIntegrals = false>
    TSR_WIDE_VECTORS void saturateBlockWide (float* const* up, int total, float W,
                                             const BlockSettings& block) noexcept;
    /** saturateBlockWide compiled with FMA as well: every multiply and its add rounded once. */
    template <int model>
    TSR_FUSED_VECTORS void saturateBlockFused (float* const* up, int total, float W,
                                               const BlockSettings& block) noexcept;
    template <int model, VectorForm form, VectorForm integrals = form>
    void saturateBlockAs (float* const* up, int total, float W, const BlockSettings& block) noexcept;
    template <int model>
    /** `behind` is the stage of the sample before in the same stretch (none for its first). */
    void stageIn (Channels& c, Lanes x, float D, Lanes n, const Shares& block, Staged& s,
                  Staged* behind) noexcept;
    template <int model>
    static void integrate (Staged& s) noexcept;
    /** integrate for the `count` samples of a stretch, two samples' (or THICK's two curves')
        antiderivatives in each 256-bit step. */
    template <int model>
    TSR_WIDE_VECTORS static void integrateWide (Staged* stretch, int count) noexcept;
    /** integrateWide compiled with FMA. */
    template <int model>
    TSR_FUSED_VECTORS static void integrateFused (Staged* stretch, int count) noexcept;
    template <int model>
    TSR_WIDE_VECTORS static void integrateStretch (Staged* stretch, int count) noexcept;
    template <int model>
    static Lanes stageOut (Channels& c, Lanes x, const Staged& s, const Shares& block) noexcept;

    Channels channels{};
    std::unique_ptr<FxOversampler> oversampler;
    // Per base-rate frame, on every lane: the share of the oversampled input and of the
    // saturated signal (output trim × compensation × mix) in the result.
    std::vector<Lanes> dryGain, wetGain;
    int preparedFrames = 0;
    double sampleRate = 44100.0;
    double oversampledRate = 176400.0;
    ParamSmoother drive, mix, output, compensation;
    float meanSquareShare = 0.0f;
    float thickAttack = 0.0f, thickRelease = 0.0f;
    float crispFastAttack = 0.0f, crispFastRelease = 0.0f;
    float crispSlowAttack = 0.0f, crispSlowRelease = 0.0f;
    float warmthAttack = 0.0f, warmthRelease = 0.0f;
    float crispDrive = 1.0f, crispDrivePower = 1.0f; // D and D^0.6, kept while D holds still
    bool primed = false;
};

} // namespace tsr::dsp
