#pragma once

#include "PairLanes.h"
#include "TanhInHalvesLanes.h"

#include <array>

namespace tsr::dsp
{

/** The filter module's four-pole transistor ladder on both channels at once (lanes 0 and 1,
    left and right; lanes 2 and 3 idle): an input stage saturating through fastTanh, solved
    together with the feedback of the four one-pole stages without delay, then the four stages
    in series, each y = G in + (1 - G) s, s += 2 G (in - s).

    Once the input stage has given its output z, the four stages are linear in z: stage k puts
    out G^k·1.25 z plus a part made of the old states only. So every stage's output, every new
    state and the next sample's feedback sum are worked out from the old states and z at once,
    and what one sample hands to the next is z through one multiply-add into the next input
    stage, instead of the four stages one after the other. The result is the same filter with
    different float rounding; the tests hold it to the stage-by-stage form within a stated
    bound. The states still move by increments, s + 2 G (C - s) + rise × z, so a state settles
    on its stage's input as it does stage by stage, however low the cutoff. */
class TransistorLadder
{
public:
    /** What a stretch of samples with the same settings needs, worked out once for it. */
    struct Coefficients
    {
        float G = 0.0f;
        float oneMinusG = 1.0f;
        float twoG = 0.0f;
        // The feedback sum from the states as they stand: G³(1 − G), G²(1 − G), G(1 − G), 1 − G.
        std::array<float, 4> stateWeights{};
        // The next sample's feedback sum from this sample's states (its part from z aside).
        std::array<float, 4> nextWeights{};
        // What each state gains per unit of z: 2 G × 1.25 G^k.
        std::array<float, 4> rise{};
        // The input stage's argument, 0.8 u with u = (f x comp − k S) / (1 + k G⁴), as
        // inputScale × x − feedbackScale × (the next sum) − carry × z.
        float inputScale = 0.0f;
        float feedbackScale = 0.0f;
        float carry = 0.0f;
        float lastStageRise = 0.0f; // 1.25 G⁴: the fourth stage's output per unit of z
        float outputGain = 1.0f;
    };

    /** The constants for stage gain G, feedback k, input compensation comp and the drive's
        input and output gains. */
    static Coefficients coefficientsFor (float G, float feedback, float compensation, float inputGain,
                                         float outputGain) noexcept
    {
        Coefficients c;
        c.G = G;
        c.oneMinusG = 1.0f - G;
        c.twoG = 2.0f * G;
        const float oneMinusG = c.oneMinusG;
        c.stateWeights = {G * G * G * oneMinusG, G * G * oneMinusG, G * oneMinusG, oneMinusG};

        // The derived constants in double, each rounded to float once.
        const double g = G, h = 1.0 - g;
        const double powers[]{1.0, g, g * g, g * g * g, g * g * g * g};
        const double weights[]{powers[3] * h, powers[2] * h, g * h, h};
        double sumRise = 0.0;
        for (size_t k = 0; k < 4; ++k)
        {
            const double rise = 2.5 * powers[k + 1];
            c.rise[k] = (float)rise;
            sumRise += weights[k] * rise;

            // The new state k, rise × z aside, is (1 − 2G) s_k + 2G C_k, with C_k the old
            // states' part of stage k's input: the sum over j < k of (1 − G) G^(k−1−j) s_j.
            double next = weights[k] * (1.0 - 2.0 * g);
            for (size_t m = k + 1; m < 4; ++m)
                next += weights[m] * 2.0 * g * h * powers[m - 1 - k];
            c.nextWeights[k] = (float)next;
        }
        const double divisor = 1.0 + (double)feedback * powers[4];
        c.inputScale = (float)(0.8 * (double)inputGain * (double)compensation / divisor);
        c.feedbackScale = (float)(0.8 * (double)feedback / divisor);
        c.carry = (float)(0.8 * (double)feedback / divisor * sumRise);
        c.lastStageRise = (float)(1.25 * powers[4]);
        c.outputGain = outputGain;
        return c;
    }

    void reset() noexcept { state = {}; }

    /** A stretch's constants as whole vectors, each lane its own: the same on every lane for
        one ladder, the first ladder's on lanes 0 and 1 and a partner's on lanes 2 and 3 for a
        pair. Every lane takes the same operations either way, so each keeps its own bits. */
    struct LaneCoefficients
    {
        Lanes G, oneMinusG, twoG;
        std::array<Lanes, 4> stateWeights, nextWeights, rise;
        Lanes inputScale, feedbackScale, carry, lastStageRise, outputGain;

        /** a's constants on lanes 0 and 1, b's on lanes 2 and 3. */
        LaneCoefficients (const Coefficients& a, const Coefficients& b) noexcept
        {
            const auto lanes = [] (float x, float y) { return Lanes{x, x, y, y}; };
            G = lanes (a.G, b.G);
            oneMinusG = lanes (a.oneMinusG, b.oneMinusG);
            twoG = lanes (a.twoG, b.twoG);
            for (size_t k = 0; k < 4; ++k)
            {
                stateWeights[k] = lanes (a.stateWeights[k], b.stateWeights[k]);
                nextWeights[k] = lanes (a.nextWeights[k], b.nextWeights[k]);
                rise[k] = lanes (a.rise[k], b.rise[k]);
            }
            inputScale = lanes (a.inputScale, b.inputScale);
            feedbackScale = lanes (a.feedbackScale, b.feedbackScale);
            carry = lanes (a.carry, b.carry);
            lastStageRise = lanes (a.lastStageRise, b.lastStageRise);
            outputGain = lanes (a.outputGain, b.outputGain);
        }

        explicit LaneCoefficients (const Coefficients& c) noexcept : LaneCoefficients (c, c) {}
    };

    /** Filters count samples: input (i) gives sample i of both channels, and the output goes
        to samples[0][i] and samples[1][i]. */
    template <typename Input>
    [[gnu::always_inline]] void process (float* const* samples, int count, const Coefficients& c, Input&& input) noexcept
    {
        run (state, LaneCoefficients (c), count, input,
             [samples] (int i, Lanes y) __attribute__ ((always_inline))
             {
                 samples[0][i] = y[0];
                 samples[1][i] = y[1];
             });
    }

    /** This ladder over side a's samples on lanes 0 and 1 and other over side b's on lanes 2
        and 3, each with its own constants: input (i) gives sample i of all four channels, and
        lanes 0 to 3 go to a[0][i], a[1][i], b[0][i] and b[1][i]. Each ladder's output and
        states end as its own process call would leave them. */
    template <typename Input>
    [[gnu::always_inline]] void processPair (TransistorLadder& other, float* const* a, float* const* b, int count,
                                             const Coefficients& ca, const Coefficients& cb, Input&& input) noexcept
    {
        std::array<Lanes, 4> both;
        for (size_t k = 0; k < 4; ++k)
            both[k] = __builtin_shufflevector (state[k], other.state[k], 0, 1, 4, 5);
        run (both, LaneCoefficients (ca, cb), count, input,
             [a, b] (int i, Lanes y) __attribute__ ((always_inline))
             {
                 a[0][i] = y[0];
                 a[1][i] = y[1];
                 b[0][i] = y[2];
                 b[1][i] = y[3];
             });
        // A lone ladder's idle lanes stay at zero (zero in, zero out), so they are kept so. The
        // low half is kept through a mask the compiler cannot see into: as a constant, it would
        // become the register form of vmovq that valgrind 3.19 cannot decode, and the scene
        // counts under callgrind would stop there.
        LaneMask lowHalf{-1, -1, 0, 0};
        asm ("" : "+x"(lowHalf));
        for (size_t k = 0; k < 4; ++k)
        {
            state[k] = (Lanes)((LaneMask)both[k] & lowHalf);
            other.state[k] = __builtin_shufflevector (both[k], Lanes{}, 2, 3, 4, 5);
        }
    }

    /** The body both forms share: output (i, y) takes sample i's four lanes. Before each
        sample, beside (i) runs work of the caller's own, which fills the time the recursion
        waits on itself. */
    template <typename Input, typename Output, typename Beside>
    [[gnu::always_inline]] static void run (std::array<Lanes, 4>& states, const LaneCoefficients& c, int count,
                                            Input&& input, Output&& output, Beside&& beside) noexcept
    {
        auto [s0, s1, s2, s3] = states;
        const auto& w = c.stateWeights;
        // At the start of a stretch the feedback sum is the states' own, and there is no z yet.
        Lanes sum = w[0] * s0 + w[1] * s1 + w[2] * s2 + w[3] * s3;
        Lanes z{}, carried{};

        // The constants as whole vectors held here, where the output's stores cannot touch
        // them, so the loop neither reloads nor spreads them sample after sample.
        const Lanes G = c.G, oneMinusG = c.oneMinusG, twoG = c.twoG;
        const auto [q0, q1, q2, q3] = c.nextWeights;
        const auto [rise0, rise1, rise2, rise3] = c.rise;
        const Lanes inputScale = c.inputScale, feedbackScale = c.feedbackScale;
        const Lanes carry = c.carry, lastStageRise = c.lastStageRise;
        const Lanes outputGain = c.outputGain;

        for (int i = 0; i < count; ++i)
        {
            beside (i);
            const Lanes t = (inputScale * input (i) - feedbackScale * sum) - carried;
            // Everything below but the multiply-adds of z waits on the old states only.
            sum = (q0 * s0 + q1 * s1) + (q2 * s2 + q3 * s3);
            z = tanhInHalvesLanes (t, carry, carried);

            const Lanes in1 = oneMinusG * s0;
            const Lanes in2 = G * in1 + oneMinusG * s1;
            const Lanes in3 = G * in2 + oneMinusG * s2;
            const Lanes in4 = G * in3 + oneMinusG * s3;
            s0 += rise0 * z - twoG * s0;
            s1 += rise1 * z + twoG * (in1 - s1);
            s2 += rise2 * z + twoG * (in2 - s2);
            s3 += rise3 * z + twoG * (in3 - s3);

            output (i, (lastStageRise * z + in4) * outputGain);
        }

        states = {s0, s1, s2, s3};
    }

    template <typename Input, typename Output>
    [[gnu::always_inline]] static void run (std::array<Lanes, 4>& states, const LaneCoefficients& c, int count,
                                            Input&& input, Output&& output) noexcept
    {
        run (states, c, count, input, output, [] (int) __attribute__ ((always_inline)) {});
    }

    /** The four stage states, first to last; lane 0 left, lane 1 right. */
    std::array<Lanes, 4> state{};
};

} // namespace tsr::dsp
