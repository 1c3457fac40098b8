#pragma once

#include "FxModule.h"
#include "GuardedDelayLine.h"
#include "ParamSmoother.h"
#include "ReverbTank.h"
#include "Svf.h"
#include "WideVectors.h"

#include <array>
#include <cstring>

namespace tsr::dsp
{

/** Mono-in, stereo-out algorithmic reverb in five models: pre-delay, low cut and band limit,
    tapped early reflections, four series all-pass diffusers and an eight-line feedback delay
    network with a Householder matrix. Each line's gain is set from the decay time so the tail
    falls by 60 dB in that time, and a one-pole inside the loop lets the highs die sooner.
    The tail ducks under the source's attacks. */
class ReverbModule final : public FxModule
{
public:
    /** The choices of the model parameter. */
    enum Model
    {
        tightRoom = 0,
        plate,
        hybrid,
        shortAmbience,
        textural
    };

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;
    /** Two reverbs of any models run their chunks together where their chunks have one
        length; see processChunkPair. */
    bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n) override;

    static constexpr int numLines = 8;
    static constexpr int maxEarlyTaps = 16;

private:
    /** An early reflection's read, set up once per block: DelayLine::read's whole frames
        and fraction of the tap's delay, and its gain into each side. */
    struct EarlyTap
    {
        int whole = 2;
        float fraction = 0.0f;
        float gainLeft = 0.0f;
        float gainRight = 0.0f;
    };

    /** The most frames that pass each stage of the signal path together. */
    static constexpr int maxChunk = 64;

    /** What every chunk of a block takes from the block's settings. */
    struct ChunkSettings
    {
        float duckDepth, width, tankLevel, mixTarget, erCoef;
    };

    /** One module's side of a chunk: its frames and its block's settings. */
    struct ChunkSide
    {
        ReverbModule* module;
        float* left;
        float* right;
        const ChunkSettings* settings;
    };

    /** The frames of a chunk at each stage, and the states the chunk's frame-by-frame loop
        holds in locals (the ducker's and the reflections' smoother's). */
    struct ChunkBuffers;
    struct FrameState;

    /** The block's smoothers and, where the settings changed, its set-up; what its chunks take. */
    ChunkSettings beginBlock (const float* padParams, int n) noexcept;
    /** The block in chunks, the module alone. */
    void runChunks (float* left, float* right, int n, const ChunkSettings& settings) noexcept;

    /** One stretch of frames through every stage: the input side frame by frame, the reads
        of the pre-delay and the early reflections, the diffusers and the output side on
        four frames at a time, the network in between. */
    void processChunk (const ChunkSide& side, int count) noexcept;
    /** processChunk compiled for AVX2 with FMA; only where useFusedVectors() says yes. */
    TSR_FUSED_VECTORS void processChunkFused (const ChunkSide& side, int count) noexcept;
    /** Two modules' chunks of one length at once: the stages that wait on their own recursion
        frame by frame (the input filters, the ducker, the reflections' smoother) run both
        modules in one loop, so each fills the other's waits; each module's frames still go
        through its own operations in order, so each gets the bits it gets alone. */
    static void processChunkPair (const std::array<ChunkSide, 2>& sides, int count) noexcept;
    TSR_FUSED_VECTORS static void processChunkPairFused (const std::array<ChunkSide, 2>& sides,
                                                         int count) noexcept;
    /** The body of all four, inlined into each. */
    template <bool Fused, size_t M>
    static void processChunksAs (const std::array<ChunkSide, M>& sides, int count) noexcept;

    /** The stages of a chunk up to the input filters: the dry copy, the mono input into the
        pre-delay line and back out of it. */
    void enterChunk (ChunkBuffers& c, const float* left, const float* right, int count) noexcept;
    /** The filtered input into the early-reflection line, and the taps read back. */
    template <bool Fused>
    void reflect (ChunkBuffers& c, int count) noexcept;
    /** The stages after the ducker: the diffusers, the network and the output side. */
    template <bool Fused>
    void leaveChunk (ChunkBuffers& c, float* left, float* right, int count,
                     const ChunkSettings& settings) noexcept;

    /** The early reflections of a chunk, eight frames at a time in 256-bit registers, the
        four-frame loop's bits; only where useWideVectors() says yes. erL and erR take the
        chunk rounded up to eight frames. */
    TSR_WIDE_VECTORS void earlyReflectionsWide (int count, float* erL, float* erR) const noexcept;
    /** earlyReflectionsWide compiled with FMA, for the fused chunk. */
    TSR_FUSED_VECTORS void earlyReflectionsFused (int count, float* erL, float* erR) const noexcept;
    TSR_WIDE_VECTORS void earlyReflectionsAs (int count, float* erL, float* erR) const noexcept;

    /** The input diffusers in series on a chunk: diffuseFour is one of them, four frames at a
        time; the wide forms take them eight frames at a time in 256-bit registers, the same
        bits (the fused one rounding as its form does). The input takes the chunk rounded up
        to eight frames. */
    void diffuseFour (size_t k, float* input, int count) noexcept;
    TSR_WIDE_VECTORS void diffuseWide (float* input, int count) noexcept;
    TSR_FUSED_VECTORS void diffuseFused (float* input, int count) noexcept;
    TSR_WIDE_VECTORS void diffuseAs (float* input, int count) noexcept;

    /** The output side of a chunk eight frames at a time in 256-bit registers, the four-frame
        loop's bits (the fused one rounding as its form does); the arrays take the chunk
        rounded up to eight frames. */
    TSR_WIDE_VECTORS void outputSideWide (int count, float width, float tankLevel, const float* tankOut,
                                          const float* erL, const float* erR, const float* mixed,
                                          const float* duckGain, float* dryL, float* dryR) const noexcept;
    TSR_FUSED_VECTORS void outputSideFused (int count, float width, float tankLevel, const float* tankOut,
                                            const float* erL, const float* erR, const float* mixed,
                                            const float* duckGain, float* dryL, float* dryR) const noexcept;
    TSR_WIDE_VECTORS void outputSideAs (int count, float width, float tankLevel, const float* tankOut,
                                        const float* erL, const float* erR, const float* mixed,
                                        const float* duckGain, float* dryL, float* dryR) const noexcept;

    ReverbTank tank;
    ReverbTank::Settings tankSettings;
    GuardedDelayLine preLine, erLine;
    std::array<GuardedDelayLine, 4> inputDiffusers;
    std::array<int, 4> inputDiffuserDelays{};
    float inputDiffuserGain = 0.0f;
    Svf lowCut, bandA, bandB;
    float erSmoothL = 0.0f, erSmoothR = 0.0f;

    std::array<EarlyTap, maxEarlyTaps> earlyTaps;
    int numEarlyTaps = 0;
    bool preDelayed = false; // a pre-delay above one frame: the input is read back from its line
    EarlyTap preTap;         // the pre-delay's read (its gains unused)
    int chunkLimit = maxChunk;

    /** What a block's set-up is worked out from, compared bit for bit: the model, then the
        smoothed size, the decay, damping, width, vintage, pre-delay (frames) and low cut. */
    struct SetUpKey
    {
        int model = -1;
        std::array<float, 7> values{};

        bool operator== (const SetUpKey& other) const noexcept
        {
            return model == other.model &&
                   std::memcmp (values.data(), other.values.data(), sizeof (values)) == 0;
        }
    };
    SetUpKey lastSetUp; // the model -1 of a new or re-prepared module matches no block
    float erCoefficient = 0.0f; // the early reflections' smoothing one-pole

    ParamSmoother size, mix;
    float fastLevel = 0.0f, slowLevel = 0.0f, duck = 0.0f;
    float duckRelease = 0.0f, fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f;

    double sampleRate = 44100.0;
    bool started = false;
};

} // namespace tsr::dsp
