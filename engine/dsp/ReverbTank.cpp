/*
 * Sizes, clears and runs the reverb's recirculating delay lines, with the frame loop written for
 * four-float vectors. prepare has to come before process, since the masks and strides that the
 * loop indexes with are worked out there. process turns two of the block's settings into template
 * arguments, and runIn then picks the loop for the processor's vector form. A loop loads the
 * modulators, damping and write position from the members into locals, runs the frames, and stores
 * them back, so the next call carries on where this one ended.
 */
#include "ReverbTank.h"

#include "FloatLanes.h"
#include "ParabolicSine.h"
#include "ReverbLineSums.h"
#include "WideVectors.h"
#include "engine/model/Xorshift.h"

#include <xmmintrin.h>

#include <algorithm>

namespace tsr::dsp
{
namespace
{
// Doubles from 1, so 9672 gives 16384, and anything up to 1 gives 1. Capacities have to be powers
// of two because the indices wrap with a bit mask.
int powerOfTwoAtLeast (int samples)
{
    int size = 1;
    while (size < samples)
        size <<= 1;
    return size;
}

/** `amount` on the lanes where `where` is set, +0 on the others: a conditional subtraction
    in one operation, since x − (+0) is x for every x. */
FloatLanes subtrahendWhere (IntLanes where, float amount) noexcept
{
    // A set lane of a comparison is all ones and keeps the bits of `amount`; a clear lane is all
    // zeros, which reads as +0.
    return (FloatLanes)(where & (IntLanes)splatLanes (amount));
}


} // namespace

void ReverbTank::prepare (double sampleRate)
{
    const double r = sampleRate;
    // At 48000 Hz this asks for about 9672 frames and gets 16384; the stride is then 16388.
    lineSize = powerOfTwoAtLeast (72 + (int)(0.2 * r));
    lineStride = lineSize + lineGuard;
    lines.assign ((size_t)(numLines * lineStride), 0.0f);

    const int diffuserSize = powerOfTwoAtLeast (20 + (int)(0.012 * r));
    diffuserMask = diffuserSize - 1;
    diffusers.assign ((size_t)(numLines * diffuserSize), 0.0f);

    // Fixed seeds: every render of the same notes gives the same tail.
    std::uint32_t x = 388784u;
    for (int i = 0; i < numLines; ++i)
    {
        lfoPhase[(size_t)i] = xorshiftUnipolar (xorshiftNext (x));
        lfoStep[(size_t)i] = (float)((0.31 + 0.11 * i) / r);
        drift[(size_t)i].setup (r, 1.7f + 0.37f * (float)i, 7919u * (std::uint32_t)i + 659918u);
    }

    // The buffers are already zero here; this also brings the write positions back to 0, as an old
    // one could lie past the end of a smaller buffer.
    clear();
}

void ReverbTank::clear() noexcept
{
    std::fill (lines.begin(), lines.end(), 0.0f);
    std::fill (diffusers.begin(), diffusers.end(), 0.0f);
    writeIndex = 0;
    diffuserWrite = 0;
    state.fill (0.0f);
}

ReverbTank::DriftState ReverbTank::driftState() const noexcept
{
    DriftState s;
    for (size_t k = 0; k < (size_t)numLines; ++k)
    {
        s.stage1[k] = drift[k].stage1;
        s.stage2[k] = drift[k].stage2;
        s.target[k] = drift[k].target;
        s.coefficient[k] = drift[k].coefficient;
        s.counter[k] = drift[k].counter;
        s.period[k] = drift[k].period;
    }
    return s;
}

void ReverbTank::keepDriftState (const DriftState& moved) noexcept
{
    for (size_t k = 0; k < (size_t)numLines; ++k)
    {
        // Coefficients and periods are not copied back because the loops don't change them.
        drift[k].stage1 = moved.stage1[k];
        drift[k].stage2 = moved.stage2[k];
        drift[k].target = moved.target[k];
        drift[k].counter = moved.counter[k];
    }
}

void ReverbTank::process (const float* input, float* out, int count, const Settings& settings) noexcept
{
    // Asked once per call. The branches below settle textural and quantise outside the frame loop,
    // which then tests neither per frame.
    const VectorForm form = vectorForm();
    if (settings.textural)
    {
        if (settings.quantise)
            runIn<true, true> (form, input, out, count, settings);
        else
            runIn<true, false> (form, input, out, count, settings);
    }
    else if (settings.quantise)
        runIn<false, true> (form, input, out, count, settings);
    else
        runIn<false, false> (form, input, out, count, settings);
}

template <bool textural, bool quantise>
void ReverbTank::runIn (VectorForm form, const float* input, float* out, int count,
                        const Settings& settings) noexcept
{
    switch (form)
    {
        case VectorForm::fused:
            runFused<textural, quantise> (input, out, count, settings);
            break;
        case VectorForm::wide:
            runWide<textural, quantise> (input, out, count, settings);
            break;
        default:
            run<textural, quantise> (input, out, count, settings);
            break;
    }
}

template <bool textural, bool quantise>
void ReverbTank::run (const float* input, float* out, int count, const Settings& settings) noexcept
{
    // Lanes 0..3 carry lines 0..3, lanes 4..7 lines 4..7.
    const FloatLanes length[2]{loadLanes (settings.length.data()), loadLanes (settings.length.data() + 4)};
    const FloatLanes feed[2]{loadLanes (settings.feed.data()), loadLanes (settings.feed.data() + 4)};
    const FloatLanes damp[2]{loadLanes (settings.damp.data()), loadLanes (settings.damp.data() + 4)};
    // The damping pole's memory, one value per line, carried over from the last call.
    FloatLanes damped[2]{loadLanes (state.data()), loadLanes (state.data() + 4)};
    FloatLanes phase[2]{loadLanes (lfoPhase.data()), loadLanes (lfoPhase.data() + 4)};
    const FloatLanes step[2]{loadLanes (lfoStep.data()), loadLanes (lfoStep.data() + 4)};

    // The drifts' state on lanes.
    DriftState drifts = driftState();
    const auto& period = drifts.period;
    FloatLanes driftStage1[2]{loadLanes (drifts.stage1.data()), loadLanes (drifts.stage1.data() + 4)};
    FloatLanes driftStage2[2]{loadLanes (drifts.stage2.data()), loadLanes (drifts.stage2.data() + 4)};
    FloatLanes driftTarget[2]{loadLanes (drifts.target.data()), loadLanes (drifts.target.data() + 4)};
    const FloatLanes driftCoefficient[2]{loadLanes (drifts.coefficient.data()),
                                         loadLanes (drifts.coefficient.data() + 4)};
    IntLanes driftCounter[2];
    std::memcpy (driftCounter, drifts.counter.data(), sizeof (driftCounter));

    const FloatLanes modFrames = splatLanes (settings.modFrames);
    const FloatLanes vintage = splatLanes (settings.vintage);
    // With 16384 frames the limit is 16379, which keeps all four points of the longest read inside
    // the line's history.
    const FloatLanes longest = splatLanes ((float)(lineSize - 1 - 4)); // DelayLine::read's upper limit
    const IntLanes lineMask = IntLanes{} + (lineSize - 1);
    float* const line = lines.data();
    const int stride = lineStride;
    int w = writeIndex; // a local, which the writes through float pointers cannot be taken to change

    // DelayLine::read of four lines at once: the same limits, index and Hermite polynomial;
    // the four points of each line come in one load and are turned into columns.
    auto readLines = [&] (FloatLanes position, int first) noexcept
    {
        // maxps is position > 2 ? position : 2, which at 2 gives 2 as well, and reads a
        // position that is not a number as 2.
        FloatLanes d = (FloatLanes)_mm_max_ps ((__m128)position, _mm_set1_ps (2.0f));
        d = longest < d ? longest : d;
        const IntLanes whole = __builtin_convertvector(d, IntLanes);
        const FloatLanes t = d - __builtin_convertvector(whole, FloatLanes);
        // The oldest of the four points; the newest is three further on, at w − whole + 1, so a
        // delay of at least 2 touches nothing newer than the last frame written. The mask wraps
        // negative places: with w = 1, whole = 2 and 16384 frames, −3 becomes 16381, and the load
        // runs to 16384, the guard's copy of sample 0.
        const IntLanes start = (w - whole - 2) & lineMask;
        const float* base = line + first * stride;
        FloatLanes x2 = loadLanes (base + start[0]);
        FloatLanes x1 = loadLanes (base + stride + start[1]);
        FloatLanes x0 = loadLanes (base + 2 * stride + start[2]);
        FloatLanes xm1 = loadLanes (base + 3 * stride + start[3]);
        transposeLanes (x2, x1, x0, xm1);
        return hermite4Lanes (xm1, x0, x1, x2, t);
    };

    for (int j = 0; j < count; ++j)
    {
        FloatLanes offset[2];
        if constexpr (textural)
        {
            for (int h = 0; h < 2; ++h)
            {
                driftCounter[h] -= 1;
                // Lanes whose countdown has run out get a new random target and a fresh period.
                // The movemask test skips the lane-by-lane loop on frames where none is due.
                const IntLanes due = driftCounter[h] <= 0;
                if (_mm_movemask_ps ((__m128)due) != 0)
                    for (int k = 0; k < 4; ++k)
                        if (due[k] != 0)
                        {
                            const auto lane = (size_t)(4 * h + k);
                            driftCounter[h][k] = period[lane];
                            // Drawn from the seed in the drift itself, which therefore advances in
                            // place and needs no storing back.
                            driftTarget[h][k] = xorshiftBipolar (xorshiftNext (drift[lane].seed));
                        }
                // Two one-poles in series glide toward the target, so a new target bends the read
                // position instead of making it jump.
                driftStage1[h] = driftTarget[h] + (driftStage1[h] - driftTarget[h]) * driftCoefficient[h];
                driftStage2[h] = driftStage1[h] + (driftStage2[h] - driftStage1[h]) * driftCoefficient[h];
                offset[h] = driftStage2[h];
            }
        }
        else
            for (int h = 0; h < 2; ++h)
            {
                offset[h] = parabolicSineLanes (phase[h]);
                phase[h] += step[h];
                // One subtraction is enough to wrap, as a step is at most 1.08 / sample rate.
                phase[h] -= subtrahendWhere (phase[h] >= 1.0f, 1.0f);
            }

        // Both halves are read before this frame writes to any line, so every line sees the same
        // past.
        FloatLanes y[2]{readLines (length[0] + offset[0] * modFrames, 0),
                        readLines (length[1] + offset[1] * modFrames, 4)};

        if constexpr (textural)
        {
            // Each line's all-pass (gain 0.5) as SchroederAllpass: read, write, then the output.
            alignas (16) float z[numLines];
            for (int k = 0; k < numLines; ++k)
                z[k] =
                    diffusers[(size_t)((((diffuserWrite - settings.diffuserDelay[(size_t)k]) & diffuserMask) *
                                        numLines) +
                                       k)];
            float* written = diffusers.data() + diffuserWrite * numLines;
            for (int h = 0; h < 2; ++h)
            {
                const FloatLanes zh = loadLanes (z + 4 * h);
                // v goes into the all-pass's memory and z − 0.5v comes out, which is 0.75z − 0.5y.
                // z was fetched before the store below because a delay equal to the buffer's size
                // would share its slot.
                const FloatLanes v = y[h] + 0.5f * zh;
                storeLanes (written + 4 * h, v);
                y[h] = zh - 0.5f * v;
            }
            diffuserWrite = (diffuserWrite + 1) & diffuserMask;
        }

        // feed already includes the line's decay gain, so the loop's loss and its damping are
        // applied together here.
        damped[0] = feed[0] * y[0] + damp[0] * damped[0];
        damped[1] = feed[1] * y[1] + damp[1] * damped[1];

        // The sums in the lines' order, as one line after another would add them.
        const FloatLanes sums = sumReverbLines (damped[0], damped[1]);
        // Stored before input[j] is read below, so out must not overlap input: the first frame's
        // four floats would overwrite input[0] to input[3].
        storeLanes (out + 4 * j, sums);

        // Householder reflection: every line hears every other, and no energy is added or lost.
        const FloatLanes mean = splatLanes (0.25f * sums[0]);
        const FloatLanes in = splatLanes (0.35f * input[j]);
        for (int h = 0; h < 2; ++h)
        {
            FloatLanes b = damped[h] - mean;
            // Moves b toward a grid of 1/2047 by the share `vintage`: 0.3 scales to 614.1, rounds
            // to 614 and gives about 0.29995, and a vintage of 0.5 goes half of that way.
            if constexpr (quantise)
                b += (roundLanes (2047.0f * b) / 2047.0f - b) * vintage; // a grainier tank
            const FloatLanes fed = in + b;
            float* target0 = line + 4 * h * stride + w;
            target0[0] = fed[0];
            target0[stride] = fed[1];
            target0[2 * stride] = fed[2];
            target0[3 * stride] = fed[3];
            // The line's first four samples are repeated past its end, so a read starting near the
            // end finds its points in one load. Both copies must change together, or such a read
            // would mix in old samples.
            if (w < lineGuard)
            {
                target0[lineSize] = fed[0];
                target0[stride + lineSize] = fed[1];
                target0[2 * stride + lineSize] = fed[2];
                target0[3 * stride + lineSize] = fed[3];
            }
        }
        w = (w + 1) & (lineSize - 1);
    }
    writeIndex = w;

    storeLanes (state.data(), damped[0]);
    storeLanes (state.data() + 4, damped[1]);
    // Just the modulator that ran is stored; the other keeps its place until a block uses it
    // again.
    if constexpr (textural)
    {
        for (int h = 0; h < 2; ++h)
        {
            storeLanes (drifts.stage1.data() + 4 * h, driftStage1[h]);
            storeLanes (drifts.stage2.data() + 4 * h, driftStage2[h]);
            storeLanes (drifts.target.data() + 4 * h, driftTarget[h]);
        }
        std::memcpy (drifts.counter.data(), driftCounter, sizeof (driftCounter));
        keepDriftState (drifts);
    }
    else
    {
        storeLanes (lfoPhase.data(), phase[0]);
        storeLanes (lfoPhase.data() + 4, phase[1]);
    }
}

} // namespace tsr::dsp
