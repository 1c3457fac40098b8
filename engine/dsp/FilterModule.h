#pragma once

#include "AntiAliasedCurve.h"
#include "FxModule.h"
#include "FxOversampler.h"
#include "ParamSmoother.h"
#include "StereoLanes.h"
#include "SaturatingSvfLanes.h"
#include "Svf.h"
#include "TransistorLadder.h"
#include "WideVectors.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace tsr::dsp
{

/** Multimode filter with an optional drive stage, run at four times the sample rate. LP24 is
    a zero-delay-feedback transistor ladder with a saturating input stage; LP12, BP12, HP12
    and HP24 are state-variable filters whose band-pass integrator saturates. WARM drives the
    filter's own input; CRUNCH and DIST put an anti-aliased distortion stage in front of it.
    The cutoff is offset by the transport's filter offset, in octaves. */
class FilterModule final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;
    /** Runs two filters together: the two oversamplers in one 256-bit vector where the
        processor has it, whatever the types and modes, and, for one type and mode, the
        partner's channels on the lanes of the vectors this filter's leave idle. Each side
        keeps its own smoothers, coefficients and states and gets the bits its own process call
        gives. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

private:
    enum Type
    {
        lp24 = 0,
        lp12 = 1,
        bp12 = 2,
        hp12 = 3,
        hp24 = 4
    };

    enum Mode
    {
        warm = 0,
        crunch = 1,
        dist = 2
    };

    struct Channel
    {
        Svf a, b;
    };

    /** The drive stage of CRUNCH and DIST, both channels on lanes 0 and 1. */
    struct DriveStage
    {
        OnePoleLanes split; // DIST: the 120 Hz split
        OnePoleLanes limit; // DIST: the op-amp stage's band limit
        DcBlockerLanes dcBlocker;
        AntiAliasedLanes hardClip, softClip, crunch;
        FollowerLanes envelope; // CRUNCH

        void reset() noexcept;
    };

    /** Gains and coefficients that hold for one 16-sample stretch at the oversampled rate. */
    struct Stretch
    {
        int type;
        int mode;
        float drive;      // smoothed 0..1
        float inputGain;  // f
        float outputGain; // e
        float stageGain;  // B
        float limitGain;  // G2 of DIST
        TransistorLadder::Coefficients ladder;
    };

    /** The type and mode a parameter row asks for. */
    struct Kind
    {
        int type;
        int mode;
        bool operator== (const Kind&) const = default;
    };
    static Kind kindOf (const float* padParams) noexcept;
    /** The oversampler's form on the way up for a type and mode. */
    static VectorForm upFormFor (int type, int mode, bool fused) noexcept;
    /** The smoothers' targets from a block's row and transport, snapped to on the first block. */
    void setTargets (const float* padParams, const FxTransport* transport) noexcept;

    Stretch setUpStretch (int type, int mode) noexcept;
    const Stretch& currentStretch (int type, int mode) noexcept;
    /** The smoothers advanced by a stretch of `count` samples, and the stretch's set-up. */
    const Stretch& nextStretch (int type, int mode, int count) noexcept;
    template <int mode>
    DoubleLanes driveStageIn (Lanes x, const Stretch& stretch) noexcept;
    template <int mode>
    static DoubleLanes driveStageIntegral (DoubleLanes u) noexcept;
    template <int mode>
    Lanes driveStageOut (DoubleLanes u, DoubleLanes integral) noexcept;
    /** driveStageOut for a stretch of samples, never inlined, so it stays without FMA when a
        fused loop calls it. */
    template <int mode>
    void driveStageOutputs (const DoubleLanes* curveIn, const DoubleLanes* integral, int count, Lanes* out) noexcept;
    /** The drive stage's curve inputs and their antiderivatives for a stretch. */
    template <int mode>
    void driveStageCurves (float* const* samples, int count, const Stretch& stretch, DoubleLanes* curveIn,
                           DoubleLanes* integral) noexcept;
    /** Per-lane gains of the state-variable types for one stretch; for a loop of oneStage, the
        lanes whose side takes LP12's and BP12's output (the others take HP12's). */
    struct SvfGains
    {
        Lanes inputGain, outputGain, kA, kB;
        LaneMask lowPass, bandPass;
    };
    /** The loop of LP12, BP12 and HP12 at once, whose recursions are the same: each lane takes
        its own type's output. */
    static constexpr int oneStage = 5;
    /** The shape of a type's recursion: the ladder (LP24), one state-variable stage (oneStage)
        or two (HP24). Filters of one shape run together whatever their types and modes. */
    static constexpr int shapeOf (int type) noexcept
    {
        return type == lp24 || type == hp24 ? type : oneStage;
    }
    /** The state-variable types' loop, for one filter or a pair: shape (x) is the input stage,
        output (i, y) takes sample i's lanes. svfTick is one sample of it, returning the output. */
    template <int type, typename Shape>
    static Lanes svfTick (SvfLanes& first, SaturatingSvfLanes& saturating, const SvfGains& gains, Lanes x,
                          Shape&& shape) noexcept;
    template <int type, typename Input, typename Shape, typename Output>
    static void svfLoop (SvfLanes& first, SaturatingSvfLanes& saturating, const SvfGains& gains, int count,
                         Input&& input, Shape&& shape, Output&& output) noexcept;
    template <int type, typename Input>
    void svfBothChannels (float* const* samples, int count, const Stretch& stretch, Input&& input) noexcept;
    void processOversampled (juce::dsp::AudioBlock<float>& block, int type, int mode, bool fused) noexcept;

    /** The oversampled samples of a block in one type and mode, both channels on the lanes of
        one vector: plainly, compiled for AVX2 with FMA, and the body both share. With
        outputsApart the drive stage's output half runs a stretch ahead, in driveStageOutputs. */
    template <int type, int mode>
    void processOversampledPlain (juce::dsp::AudioBlock<float>& block) noexcept;
    template <int type, int mode>
    TSR_FUSED_VECTORS void processOversampledFused (juce::dsp::AudioBlock<float>& block) noexcept;
    template <int type, int mode, bool outputsApart = false>
    void processOversampledAs (juce::dsp::AudioBlock<float>& block) noexcept;

    /** LP24 WARM alone, up to the end: the oversampler's frames up and down are woven into
        the ladder's loop, a stretch ahead and a stretch behind, where the ladder waits on its
        own recursion; the bits are those of the calls one after the other. The forms as for
        processOversampled. */
    void processWovenPlain (float* left, float* right, int frames) noexcept;
    TSR_FUSED_VECTORS void processWovenFused (float* left, float* right, int frames) noexcept;
    void processWovenAs (float* left, float* right, int frames) noexcept;

    /** The oversampled samples of a pair's blocks, this filter's side on lanes 0 and 1 and the
        partner's on 2 and 3, in the forms of processOversampled and with its choices per part. */
    void processOversampledPair (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                 juce::dsp::AudioBlock<float>& b, int type, int mode, bool fused) noexcept;
    template <int type, int mode>
    void processOversampledPairPlain (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                      juce::dsp::AudioBlock<float>& b) noexcept;
    template <int type, int mode>
    TSR_FUSED_VECTORS void processOversampledPairFused (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                                        juce::dsp::AudioBlock<float>& b) noexcept;
    template <int type, int mode, bool outputsApart = false>
    void processOversampledPairAs (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                   juce::dsp::AudioBlock<float>& b) noexcept;
    /** svfBothChannels for a pair: this filter's channels on lanes 0 and 1, the partner's on
        2 and 3, each side with its own stretch. */
    template <int type, typename Input>
    void svfPairChannels (FilterModule& partner, float* const* a, float* const* b, int count, const Stretch& stretchA,
                          const Stretch& stretchB, Input&& input) noexcept;
    /** Each side's inputs to the recursion for one stretch of a pair (16 samples), side a's then
        side b's. */
    using StretchInputs = std::array<std::array<Lanes, 16>, 2>;
    /** The stretches of a pair whose kinds may differ, both sides' together: each side's
        smoothers advanced and its inputs worked out as stretchInputs does (the drive stage's
        output half apart where apartA or apartB), then body (count, stretchA, stretchB,
        samplesA, samplesB, inputs) runs the recursions. */
    template <typename Body>
    void forEachStretchOfKinds (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB, bool apartA, bool apartB,
                                Body&& body) noexcept;
    /** A pair of one shape whose types or modes differ: each side's input half of a stretch
        (the drive stage where its mode has one, as its own call rounds it) runs apart, the
        recursions together. */
    void processShapePair (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                           juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB, bool fused) noexcept;
    template <int shape>
    void processShapePairPlain (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept;
    template <int shape>
    TSR_FUSED_VECTORS void processShapePairFused (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                                  juce::dsp::AudioBlock<float>& b, Kind kindA,
                                                  Kind kindB) noexcept;
    template <int shape, bool fused>
    void processShapePairAs (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                             juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept;
    /** A pair whose recursions differ in shape: each side's input half runs apart, as in
        processShapePair, and the two recursions run in one loop, sample by sample, each on
        its own vectors, so each fills the time the other waits on itself. shapeA is the
        ladder's where one side has it, else the one-stage shape; shapeB is never the ladder's. */
    void processCrossPair (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                           juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB, bool fused) noexcept;
    template <int shapeA, int shapeB>
    void processCrossPairPlain (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept;
    template <int shapeA, int shapeB>
    TSR_FUSED_VECTORS void processCrossPairFused (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                                                  juce::dsp::AudioBlock<float>& b, Kind kindA,
                                                  Kind kindB) noexcept;
    template <int shapeA, int shapeB, bool fused>
    void processCrossPairAs (FilterModule& partner, juce::dsp::AudioBlock<float>& a,
                             juce::dsp::AudioBlock<float>& b, Kind kindA, Kind kindB) noexcept;
    /** One filter's state-variable recursion of a type (or oneStage, each lane taking its own
        type's output) over a stretch: set up from the filter's records, stored back into them by
        store. svfBothChannels runs it in its own loop; tick, a sample at a time, serves a loop
        that runs another recursion beside it. */
    template <int shape>
    struct SvfSide;
    /** A stretch's inputs to the recursion in a mode known only at run time: the drive stage's
        output (apart, unfused, where outputsApart) or the samples themselves. */
    void stretchInputs (int mode, bool outputsApart, float* const* samples, int count, const Stretch& stretch,
                        Lanes* out) noexcept;
    /** Calls body.template operator()<type, mode>() for the runtime type and mode. */
    template <typename Body>
    static void withTypeAndMode (int type, int mode, Body&& body) noexcept;

    std::array<Channel, 2> channels{};
    DriveStage driveStage;
    TransistorLadder ladder;
    std::unique_ptr<FxOversampler> oversampler;
    int preparedFrames = 0;
    double sampleRate = 44100.0;
    double oversampledRate = 176400.0;
    ParamSmoother cutoff, resonance, drive;
    float cutoffTarget = 0.0f;
    float resonanceTarget = 0.0f;
    float driveTarget = 0.0f;
    float attack = 0.0f, release = 0.0f;
    bool primed = false;

    // The last stretch's set-up and what it was computed from: while the smoothers rest, the
    // tangents and powers are not recomputed.
    Stretch lastStretch{};
    std::array<float, 3> lastSmoothed{};
    bool lastStretchValid = false;
};

} // namespace tsr::dsp
