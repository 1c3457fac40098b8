#pragma once

#include "FloatLanes.h"
#include "FxOversampler.h"

#include <cstring>

// The cascade takes 256-bit vectors by value in a pair's loops; it is always inlined into the
// AVX2 functions, so no call passes one across the ABI GCC warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tsr::dsp
{
namespace oversamplerSteps
{
/** JUCE keeps its allpass states out of the subnormal range by flushing tiny ones after each
    block; doing the same keeps every sample equal to its output. A lane is kept where it is
    beyond 1e-8 either way and zeroed otherwise (NaN too), as JUCE's test does. */
template <typename V>
[[gnu::always_inline]] inline V snapToZero (V x) noexcept
{
    using Ints = decltype (x < x);
    const Ints kept = (x < -1.0e-8f) | (x > 1.0e-8f);
    return (V)(kept & (Ints)x);
}

/** One first-order allpass section of a polyphase path, on every lane at once. */
template <typename V>
[[gnu::always_inline]] inline V allpass (V x, V alpha, V& state) noexcept
{
    const V y = alpha * x + state;
    state = x - alpha * y;
    return y;
}
} // namespace oversamplerSteps

/** A stage direction's coefficients and states held in registers for one block: both
    channels and both paths advance through their allpasses together, then the direct path's
    lone last allpass, when there is one. The lone one runs on all four lanes with a zero
    coefficient on the delayed path's two, whose results are dropped. With eight lanes, a
    pair's second direction runs on lanes 4 to 7 as the first does on 0 to 3. */
template <typename V, int Pairs, bool Lone>
struct FxOversampler::Cascade
{
    static constexpr size_t sides = sizeof (V) / sizeof (FloatLanes);

    [[gnu::always_inline]] explicit Cascade (std::array<Direction*, sides> directions) noexcept : d (directions)
    {
        for (size_t k = 0; k < (size_t)Pairs; ++k)
        {
            alpha[k] = gather ([k] (const Direction& x) { return loadLanes (x.coefficients.data() + 4 * k); });
            state[k] = gather ([k] (const Direction& x) { return loadLanes (x.states.data() + 4 * k); });
        }
        loneAlpha = gather ([] (const Direction& x)
                            { return FloatLanes{x.loneCoefficient, x.loneCoefficient, 0.0f, 0.0f}; });
        loneState = gather ([] (const Direction& x)
                            { return FloatLanes{x.loneStates[0], x.loneStates[1], 0.0f, 0.0f}; });
        delay = gather ([] (const Direction& x) { return FloatLanes{0.0f, 0.0f, x.delay[0], x.delay[1]}; });
    }

    /** Lanes: left direct, right direct, left delayed, right delayed (and again for a pair's
        second direction). */
    [[gnu::always_inline]] V run (V x) noexcept
    {
        for (size_t k = 0; k < (size_t)Pairs; ++k)
            x = oversamplerSteps::allpass (x, alpha[k], state[k]);
        if constexpr (Lone)
        {
            const V lone = oversamplerSteps::allpass (x, loneAlpha, loneState);
            if constexpr (sides == 1)
                x = __builtin_shufflevector (lone, x, 0, 1, 6, 7);
            else
                x = __builtin_shufflevector (lone, x, 0, 1, 10, 11, 4, 5, 14, 15);
        }
        return x;
    }

    /** Back into the directions, flushing tiny states as JUCE does after each block. */
    [[gnu::always_inline]] void store() noexcept
    {
        for (size_t side = 0; side < sides; ++side)
        {
            Direction& x = *d[side];
            for (size_t k = 0; k < (size_t)Pairs; ++k)
                storeLanes (x.states.data() + 4 * k, oversamplerSteps::snapToZero (quarter (state[k], side)));
            const FloatLanes lone = oversamplerSteps::snapToZero (quarter (loneState, side));
            x.loneStates = {lone[0], lone[1]};
            const FloatLanes last = quarter (delay, side);
            x.delay = {last[2], last[3]};
        }
    }

    /** Each direction's four lanes, from one direction at a time. */
    template <typename Get>
    [[gnu::always_inline]] V gather (Get&& get) const noexcept
    {
        V v;
        for (size_t side = 0; side < sides; ++side)
        {
            const FloatLanes four = get (*d[side]);
            std::memcpy (reinterpret_cast<float*> (&v) + 4 * side, &four, sizeof (four));
        }
        return v;
    }

    [[gnu::always_inline]] static FloatLanes quarter (V v, size_t side) noexcept
    {
        return loadLanes (reinterpret_cast<const float*> (&v) + 4 * side);
    }

    std::array<Direction*, sides> d;
    std::array<V, (size_t)Pairs> alpha, state;
    V loneAlpha, loneState;
    V delay; // down only: the delayed path's last output, on lanes 2 and 3 (and 6 and 7)
};

/** Up and down a frame at a time, for a loop that weaves them into its own work: each frame
    takes the operations processSamplesUp and processSamplesDown give it, in the same order, and
    finish() flushes tiny states where they do, at the end of the block, so every sample keeps
    their bits. Always inlined, it takes its caller's form (fused or not); the caller picks the
    form those calls would be given. */
struct FxOversampler::Steps
{
    [[gnu::always_inline]] explicit Steps (FxOversampler& o) noexcept
        : upFirst ({&o.up[0]}), upSecond ({&o.up[1]}), downSecond ({&o.down[1]}), downFirst ({&o.down[0]}),
          channels (o.oversampledChannels)
    {
    }

    /** Input frame i (left, right) up into oversampled samples 4i to 4i + 3. */
    [[gnu::always_inline]] void upFrame (size_t i, float left, float right) noexcept
    {
        const FloatLanes twice = upFirst.run (FloatLanes{left, right, left, right});
        const FloatLanes even = upSecond.run (__builtin_shufflevector (twice, twice, 0, 1, 0, 1));
        const FloatLanes odd = upSecond.run (__builtin_shufflevector (twice, twice, 2, 3, 2, 3));
        storeLanes (channels[0] + 4 * i, __builtin_shufflevector (even, odd, 0, 2, 4, 6));
        storeLanes (channels[1] + 4 * i, __builtin_shufflevector (even, odd, 1, 3, 5, 7));
    }

    /** Oversampled samples 4i to 4i + 3 down into frame i of left and right. */
    [[gnu::always_inline]] void downFrame (size_t i, float* left, float* right) noexcept
    {
        const FloatLanes ls = loadLanes (channels[0] + 4 * i), rs = loadLanes (channels[1] + 4 * i);
        const FloatLanes a = downSecond.run (__builtin_shufflevector (ls, rs, 0, 4, 1, 5));
        const FloatLanes b = downSecond.run (__builtin_shufflevector (ls, rs, 2, 6, 3, 7));
        const FloatLanes twice = (__builtin_shufflevector (downSecond.delay, a, 2, 3, 6, 7) +
                                  __builtin_shufflevector (a, b, 0, 1, 4, 5)) *
                                 0.5f;
        downSecond.delay = b;
        const FloatLanes x = downFirst.run (twice);
        const FloatLanes out = (__builtin_shufflevector (downFirst.delay, x, 2, 3, 6, 7) + x) * 0.5f;
        downFirst.delay = x;
        left[i] = out[0];
        right[i] = out[1];
    }

    /** The states back, flushed as at the end of a block. */
    [[gnu::always_inline]] void finish() noexcept
    {
        upFirst.store();
        upSecond.store();
        downSecond.store();
        downFirst.store();
    }

    Cascade<FloatLanes, upPairs[0], upLone[0]> upFirst;
    Cascade<FloatLanes, upPairs[1], upLone[1]> upSecond;
    Cascade<FloatLanes, downPairs[1], downLone[1]> downSecond;
    Cascade<FloatLanes, downPairs[0], downLone[0]> downFirst;
    std::array<float*, 2> channels;
};

} // namespace tsr::dsp

#pragma GCC diagnostic pop
