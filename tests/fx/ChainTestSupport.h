#pragma once

#include "FxTestSupport.h"

#include "engine/model/ChainOrder.h"
#include "engine/dsp/FxChain.h"

#include <cstdint>

// Running whole chains the way the engine does: fixed blocks at 48 kHz on the audio thread.
namespace tsr::test::fx
{

constexpr double chainRate = 48000.0;
constexpr int chainBlock = 512;

/** Frames [from, from + count) of a stereo signal through the chain in blocks of 512. */
inline void runChain (dsp::FxChain& chain, Signal& left, Signal& right, int from, int count,
                      const ParamRow& params, std::uint64_t order = ChainOrder::identityWord)
{
    const dsp::FxTransport transport{chainRate, 120.0, 0.0f};
    AudioThreadGuard guard;
    for (int start = from; start < from + count; start += chainBlock)
        chain.process (left.data() + start, right.data() + start, std::min (chainBlock, from + count - start),
                       params.data(), order, &transport);
}

/** The largest difference between consecutive samples: a click shows as a jump. */
inline float largestStep (const Signal& s, int from, int count)
{
    float step = 0.0f;
    for (int i = std::max (from, 1); i < from + count; ++i)
        step = std::max (step, std::abs (s[(size_t)i] - s[(size_t)i - 1]));
    return step;
}

} // namespace tsr::test::fx
