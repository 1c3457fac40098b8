#pragma once

#include "ChainOrder.h"
#include "PadParamTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace tsr
{

class SampleAsset;

/** The 116 parameter values of one pad or sample slot, the sample the audio thread plays for
    it and the meters the engine reports back. Rows never move, so the engine keeps plain
    pointers to them; every field is an atomic so that the message thread, the audio thread
    and the editor can share a row without locks. Values use relaxed order: a stale value is
    harmless and the engine copies the row once per block anyway. */
struct ParamRow
{
    ParamRow() noexcept { resetValues(); }

    ParamRow (const ParamRow&) = delete;
    ParamRow& operator= (const ParamRow&) = delete;

    float value (int index) const noexcept
    {
        return values[(size_t)std::clamp (index, 0, numPadParams - 1)].load (std::memory_order_relaxed);
    }

    /** Stores as given; PadTable::setParam is the clamping writer. */
    void setValue (int index, float v) noexcept
    {
        values[(size_t)std::clamp (index, 0, numPadParams - 1)].store (v, std::memory_order_relaxed);
    }

    /** The whole row for one block of processing. Never allocates. */
    void copyValues (std::array<float, numPadParams>& out) const noexcept
    {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = values[i].load (std::memory_order_relaxed);
    }

    void resetValues() noexcept
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i].store (padParamTable[i].defaultValue, std::memory_order_relaxed);
    }

    /** The sample to play, or null. A replaced sample stays alive until the audio thread can
        no longer reach it (see PadTable); region and loop were stored before it, so they
        belong to this sample or a later one. */
    SampleAsset* publishedSample() const noexcept { return sample.load (std::memory_order_seq_cst); }

    /** The meters back at rest: no level, no voice, no playhead, no gain reduction. */
    void clearMeters() noexcept
    {
        peak.store (0.0f);
        playhead.store (-1.0f);
        voiceCount.store (0);
        gainReduction.store (0.0f);
    }

    std::array<std::atomic<float>, numPadParams> values;
    std::atomic<SampleAsset*> sample{nullptr}; // not owning: the pad record holds the reference
    std::atomic<int> regionStart{0};           // frames, half-open [regionStart, regionEnd)
    std::atomic<int> regionEnd{0};
    std::atomic<int> loopStart{0}; // frames, half-open, inside the region
    std::atomic<int> loopEnd{0};
    std::atomic<std::uint64_t> chainOrder{ChainOrder::identityWord};

    // Written by the engine, read by the editor.
    std::atomic<int> hitCount{0};
    std::atomic<float> lastVelocity{0.0f};
    std::atomic<float> peak{0.0f};
    std::atomic<float> playhead{-1.0f}; // frames; -1 when no voice plays the row
    std::atomic<int> voiceCount{0};
    std::atomic<float> gainReduction{0.0f};
};

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free);

} // namespace tsr
