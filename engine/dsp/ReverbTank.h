#pragma once

#include "RandomDrift.h"
#include "WideVectors.h"

#include <array>
#include <vector>

namespace tsr::dsp
{

/** The reverb's feedback delay network: eight lines, each read at a modulated position with
    Hermite interpolation, damped by a one-pole, mixed back through a Householder reflection
    and fed with the diffused input. TEXTURAL drifts the read positions at random and smears
    every pass through an all-pass inside the loop; the other models move them with slow
    sine-like LFOs.

    All eight lines advance together as lanes of two four-float vectors (or of one 256-bit
    register where the processor has AVX2), every lane through the same float operations in
    the same order as one line on its own; the sums over the lines keep their order, so the
    network's output does not depend on how it is computed. */
class ReverbTank
{
public:
    static constexpr int numLines = 8;
    using LineValues = std::array<float, numLines>;

    /** One block's set-up of the lines. */
    struct Settings
    {
        LineValues length{}; // frames, before modulation
        LineValues feed{};   // (1 − damp) × gain: the share of the read that enters the damping
        LineValues damp{};   // the damping pole
        std::array<int, numLines> diffuserDelay{}; // TEXTURAL's in-loop all-passes, frames
        float modFrames = 0.0f;
        float vintage = 0.0f;
        bool textural = false;
        bool quantise = false; // vintage above 0.01: the fed-back values are rounded toward a grid
    };

    /** Sizes the lines for `sampleRate` and seeds the modulators. Allocates. */
    void prepare (double sampleRate);

    /** Clears the lines, the all-passes and the damping; the modulators keep running. */
    void clear() noexcept;

    /** Frames of history each line holds (a power of two). */
    int lineCapacity() const noexcept { return lineSize; }

    /** `count` frames: input[j] is the diffused input of frame j; out receives four floats per
        frame, the sum of the eight damped line outputs, the left tank output
        x0 − x1 + x2 − ... − x7, the right one x0 + x1 − x2 − x3 + ..., and a spare. */
    void process (const float* input, float* out, int count, const Settings& settings) noexcept;

private:
    static constexpr int lineGuard = 4; // the four Hermite points of a read in one load

    template <bool textural, bool quantise>
    void run (const float* input, float* out, int count, const Settings& settings) noexcept;

    /** run in `form`: one of the three functions below. */
    template <bool textural, bool quantise>
    void runIn (VectorForm form, const float* input, float* out, int count,
                const Settings& settings) noexcept;

    /** run with all eight lines in one 256-bit register (ReverbTankWide.cpp), the same bits;
        only where useWideVectors() says yes. */
    template <bool textural, bool quantise>
    TSR_WIDE_VECTORS void runWide (const float* input, float* out, int count,
                                   const Settings& settings) noexcept;
    /** runWide compiled with FMA, only where useFusedVectors() says yes: every multiply and
        the add after it round once, so the bits differ from run's within the module's
        stated bound. */
    template <bool textural, bool quantise>
    TSR_FUSED_VECTORS void runFused (const float* input, float* out, int count,
                                     const Settings& settings) noexcept;
    /** The body of runWide and runFused, inlined into each. */
    template <bool textural, bool quantise>
    TSR_WIDE_VECTORS void runWideAs (const float* input, float* out, int count,
                                     const Settings& settings) noexcept;

    /** The drifts' state side by side, line after line, to be loaded onto lanes; the seeds
        stay in the drifts, drawn from on a new target. */
    struct DriftState
    {
        LineValues stage1{}, stage2{}, target{}, coefficient{};
        std::array<std::int32_t, numLines> counter{}, period{};
    };
    DriftState driftState() const noexcept;
    void keepDriftState (const DriftState& moved) noexcept; // stages, targets and counters

    std::vector<float> lines; // line k at k × lineStride, its first lineGuard samples repeated past its end
    int lineSize = 0, lineStride = 0, writeIndex = 0;

    std::vector<float> diffusers; // frame-major: the eight all-passes' samples of one frame side by side
    int diffuserMask = 0, diffuserWrite = 0;

    LineValues state{};
    LineValues lfoPhase{}, lfoStep{};
    std::array<RandomDrift, numLines> drift;
};

} // namespace tsr::dsp
