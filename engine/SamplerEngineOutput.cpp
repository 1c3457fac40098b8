/*
 * Takes a block from the per-pad effect buffers to the finished stereo output. planChains writes
 * one job for each active pad that has a chain, runChains processes the jobs in place, and
 * mixActiveChains calls both, sums the results and retires pads whose tails have died away. The
 * jobs and the pad-to-job index describe one block and must be rebuilt before they are read.
 * processAudition adds a separate bus under a similar silence rule, and outputStage applies gain,
 * clip guard and meters to the mix it is handed.
 */
#include "SamplerEngine.h"

#include "engine/dsp/DspMath.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

// After a block's event walk: the active pads' effect chains (sample-slot chain, then pad
// chain) with their meters and tails, the audition bus through its slot's effects, and the
// output stage. Audio thread only.

namespace tsr
{

namespace
{
constexpr float silenceLevel = 0.00001f;
constexpr double tailMarginSeconds = 0.35;

/** Adds a chain's output into the sum and returns the chain's peak, the largest magnitude with
    NaNs passed over, as a frame-by-frame std::max would. Four frames at a time: maxps keeps
    its second operand, the running peak, where the first is NaN, and the largest of a set of
    magnitudes is the same whatever order they are compared in. */
float addWithPeak (float* left, float* right, const float* cl, const float* cr, int n) noexcept
{
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 peaks = _mm_setzero_ps();
    int f = 0;
    for (; f + 4 <= n; f += 4)
    {
        const __m128 l = _mm_loadu_ps (cl + f), r = _mm_loadu_ps (cr + f);
        _mm_storeu_ps (left + f, _mm_add_ps (_mm_loadu_ps (left + f), l));
        _mm_storeu_ps (right + f, _mm_add_ps (_mm_loadu_ps (right + f), r));
        peaks = _mm_max_ps (_mm_and_ps (l, magnitude), peaks);
        peaks = _mm_max_ps (_mm_and_ps (r, magnitude), peaks);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    float peak = std::max ({lanes[0], lanes[1], lanes[2], lanes[3]});
    // Handles the last zero to three frames: with n = 10 the vector loop covers 0 to 7 and this
    // one 8 and 9. The running peak must stay first in the list, since std::max then keeps it
    // against a NaN.
    for (; f < n; ++f)
    {
        left[f] += cl[f];
        right[f] += cr[f];
        peak = std::max ({peak, std::abs (cl[f]), std::abs (cr[f])});
    }
    return peak;
}

float compressorReduction (dsp::FxChain& chain) noexcept
{
    return chain.hasRun (dsp::FxSlot::comp) ? chain.module (dsp::FxSlot::comp).getGainReduction() : 0.0f;
}
} // namespace

float SamplerEngine::clipGuardCurve (float x) noexcept
{
    constexpr float knee = 0.891f;
    const float a = std::abs (x);
    if (a <= knee)
        return x;
    // The factor is 1 / 0.109, so the curve leaves the knee at a slope of about one and levels off
    // near 0.891 + 0.109 = 1.0. An input of 1.0 gives about 0.974.
    return std::copysign (knee + 0.109f * dsp::fastTanh ((a - knee) * 9.174313f), x);
}

//==============================================================================
void SamplerEngine::planChains() noexcept
{
    chainJobs.clear();
    for (const int pad : activePads)
    {
        auto* chain = padChain (pad);
        if (chain == nullptr)
            continue; // the mixing pass drops the entry
        // The size before the job is added is the new job's index. A pad without a chain keeps a
        // stale index, so mixActiveChains tests the chain before it looks up the job.
        jobOfPad[(size_t)pad] = (std::int16_t)chainJobs.size();
        auto& job = chainJobs.emplace_back();
        auto& row = pads.row (pad);
        job.chain = chain;
        // The side points at the transport inside the same job, filled in just below, so jobs must
        // not move in memory until runChains has finished.
        job.pad = {chain->leftBuffer(), chain->rightBuffer(), snapshotParams (pad), &job.padTransport};
        job.padOrder = row.chainOrder.load (std::memory_order_relaxed);
        job.padTransport = fxTransport;
        job.padTransport.filterOffset = chain->filterOffset;

        // The sample's pool slot, when it has one, runs its own effects first, over the pad
        // chain's buffer.
        if (const auto* sample = row.publishedSample())
        {
            const int slot = sample->bankSlot.load (std::memory_order_relaxed);
            auto* slotChain = slotChainOfPad (pad);
            if (slot >= 0 && slot < PadTable::numSlotRows && slotChain != nullptr)
            {
                const int slotRow = PadTable::firstSlotRow + slot;
                const float* params = snapshotParams (slotRow);
                // With none of the slot's effects active the job gets no slot chain, and runChains
                // and the slot meter both skip it.
                if (slotChain->isActive (params))
                {
                    job.slotChain = slotChain;
                    job.slotRow = slotRow;
                    job.slot = {job.pad.left, job.pad.right, params, &job.slotTransport};
                    job.slotOrder = pads.row (slotRow).chainOrder.load (std::memory_order_relaxed);
                    job.slotTransport = fxTransport;
                    job.slotTransport.filterOffset = 0.0f;
                }
            }
        }
    }
}

void SamplerEngine::runChains (bool slotChains, int numSamples) noexcept
{
    // Two chains at a time: a module that leaves vector lanes idle for one chain fills them
    // with the other's, and each chain still gets the bits it would get alone.
    ChainJob* waiting = nullptr;
    const auto chainOf = [slotChains] (ChainJob& job) { return slotChains ? job.slotChain : job.chain; };
    const auto sideOf = [slotChains] (ChainJob& job) -> const dsp::FxPairSide&
    { return slotChains ? job.slot : job.pad; };
    const auto orderOf = [slotChains] (const ChainJob& job) { return slotChains ? job.slotOrder : job.padOrder; };
    const auto alone = [&] (ChainJob& job)
    {
        const auto& side = sideOf (job);
        chainOf (job)->process (side.left, side.right, numSamples, side.padParams, orderOf (job), side.transport);
    };
    // Jobs without a chain for this pass are passed over, so partners need not be neighbours. With
    // three chains A, B and C, A waits for B, the two run as a pair, and C runs alone after the
    // loop.
    for (auto& job : chainJobs)
    {
        if (chainOf (job) == nullptr)
            continue;
        if (!pairChains)
            alone (job);
        else if (waiting == nullptr)
            waiting = &job;
        else
        {
            chainOf (*waiting)->processPair (*chainOf (job), sideOf (*waiting), orderOf (*waiting), sideOf (job),
                                             orderOf (job), numSamples);
            waiting = nullptr;
        }
    }
    if (waiting != nullptr)
        alone (*waiting);
}

void SamplerEngine::mixActiveChains (float* left, float* right, int numSamples) noexcept
{
    planChains();
    // Every slot chain must finish before the pad chains start, because a pad chain reads its slot
    // chain's output from the same buffer.
    runChains (true, numSamples);
    runChains (false, numSamples);

    // A removed entry is replaced by the last one and the same index is looked at again.
    for (size_t i = 0; i < activePads.size();)
    {
        const int pad = activePads[i];
        auto* chain = padChain (pad);
        auto removeEntry = [&]
        {
            activePads[i] = activePads.back();
            activePads.pop_back();
        };
        if (chain == nullptr)
        {
            removeEntry();
            continue;
        }

        const auto& job = chainJobs[(size_t)jobOfPad[(size_t)pad]];
        auto& row = pads.row (pad);
        const float* slotParams = nullptr;
        if (job.slotChain != nullptr)
        {
            // Pads that play from the same slot share this row, so the value from the last one
            // visited stands.
            pads.row (job.slotRow).gainReduction.store (compressorReduction (*job.slotChain));
            slotParams = job.slot.padParams;
        }

        const float peak = addWithPeak (left, right, chain->leftBuffer(), chain->rightBuffer(), numSamples);
        // The meter rises at once and falls by a factor of 0.88 a block: from 1.0, silent blocks
        // give 0.88, then 0.774. Its fall in time therefore depends on the block size.
        row.peak.store (std::max (peak, 0.88f * row.peak.load (std::memory_order_relaxed)));
        row.gainReduction.store (compressorReduction (*chain));

        // A pad stamped in this block stays active however quiet it is; only unstamped pads count
        // silence towards removal.
        if (renderStamp[(size_t)pad] == blockCounter)
        {
            chain->silentFrames = 0;
            ++i;
            continue;
        }

        row.playhead.store (-1.0f);
        chain->silentFrames = peak >= silenceLevel ? 0 : chain->silentFrames + numSamples;
        // A slot delay feeds the pad delay, so its echoes sound for the sum of both.
        double tail = dsp::FxChain::longestDelay (job.pad.padParams, clock.bpm);
        if (slotParams != nullptr)
            tail += dsp::FxChain::longestDelay (slotParams, clock.bpm);
        // Silence must outlast the longest gap between echoes, or a delay would be cut off between
        // repeats. A 0.5 s delay at 48000 Hz gives 0.85 * 48000 = 40800 frames, so with 512-frame
        // blocks the pad goes on the 80th silent block in a row.
        const auto limit = (std::int64_t) ((tail + tailMarginSeconds) * rate);
        if (chain->silentFrames > limit)
        {
            chain->active = false;
            chain->reset();
            // Fetched afresh instead of taken from the job, so that a slot chain which was
            // inactive in this block is cleared of older state too.
            if (auto* slotChain = slotChainOfPad (pad))
                slotChain->reset();
            row.peak.store (0.0f);
            row.voiceCount.store (0);
            removeEntry();
            continue;
        }
        ++i;
    }
}

//==============================================================================
void SamplerEngine::processAudition (float* left, float* right, int numSamples) noexcept
{
    const bool sounding = std::any_of (auditionVoices.begin(), auditionVoices.end(),
                                       [] (const Voice& v) { return !VoiceAllocator::isIdle (v); });
    float* al = auditionLeft.data();
    float* ar = auditionRight.data();

    // Without a valid slot the bus is added dry below, and clearing the flag makes the next use
    // start from a reset chain.
    if (auditionedSlot < 0 || auditionedSlot >= PadTable::numSlotRows)
        auditionChainActive = false;
    else
    {
        const int slotRow = PadTable::firstSlotRow + auditionedSlot;
        const float* params = snapshotParams (slotRow);
        auto& row = pads.row (slotRow);
        // The chain starts only while a voice sounds and an effect is active. Once started it runs
        // until its tail is silent, even if the effects are switched off meanwhile, so the reset
        // happens once per start.
        if (sounding && !auditionChainActive && auditionChain->isActive (params))
        {
            auditionChain->reset();
            auditionChain->snapRamps (params);
            auditionChainActive = true;
            auditionSilentFrames = 0;
        }

        if (auditionChainActive)
        {
            auto transport = fxTransport;
            transport.filterOffset = 0.0f;
            auditionChain->process (al, ar, numSamples, params, row.chainOrder.load (std::memory_order_relaxed),
                                    &transport);
            const float peak = addWithPeak (left, right, al, ar, numSamples);
            row.gainReduction.store (compressorReduction (*auditionChain));
            row.peak.store (std::max (0.88f * row.peak.load (std::memory_order_relaxed), peak));
            auditionSilentFrames = sounding || peak >= silenceLevel ? 0 : auditionSilentFrames + numSamples;
            const auto limit =
                (std::int64_t) ((dsp::FxChain::longestDelay (params, clock.bpm) + tailMarginSeconds) * rate);
            if (auditionSilentFrames > limit)
            {
                auditionChainActive = false;
                row.gainReduction.store (0.0f);
                row.peak.store (0.0f);
            }
            // The chain's output is already in the mix; going on to the dry loop would add the bus
            // twice.
            return;
        }
    }

    for (int f = 0; f < numSamples; ++f)
    {
        left[f] += al[f];
        right[f] += ar[f];
    }
}

//==============================================================================
void SamplerEngine::outputStage (float* left, float* right, int numSamples, bool monoOutput) noexcept
{
    const float target = masterGain.load();
    const bool guard = clipGuard.load();
    // The gain moves in equal steps and arrives on the last frame: from 0 to 1 over four frames it
    // is 0.25, 0.5, 0.75, 1. This avoids a jump at the block edge.
    const float step = numSamples > 0 ? (target - outputGain) / (float)numSamples : 0.0f;
    // Runs before the curve and the meters: an infinite sample that reached a held peak would stay
    // there, since no decay brings infinity down.
    auto sanitise = [] (float x) { return std::isfinite (x) && std::abs (x) < 1000000.0f ? x : 0.0f; };

    float peakLeft = 0.0f, peakRight = 0.0f;
    bool clippedNow = false;
    for (int f = 0; f < numSamples; ++f)
    {
        outputGain += step;
        float l = sanitise (outputGain * left[f]);
        float r = sanitise (outputGain * right[f]);
        // Tested before the guard bends the samples, so an overload is still reported while the
        // guard is on.
        clippedNow = clippedNow || std::abs (l) > 1.0f || std::abs (r) > 1.0f;
        if (guard)
        {
            l = clipGuardCurve (l);
            r = clipGuardCurve (r);
        }
        left[f] = l;
        right[f] = r;
        peakLeft = std::max (peakLeft, std::abs (l));
        peakRight = std::max (peakRight, std::abs (r));
    }
    outputGain = target;

    // The mono sum goes to the left channel only; the right keeps its stereo signal.
    if (monoOutput)
        for (int f = 0; f < numSamples; ++f)
            left[f] = (left[f] + right[f]) * 0.5f;

    // Held peaks fall by 20 dB a second; the meters show the stereo values.
    const float decay = (float)std::pow (10.0, -numSamples / rate);
    // For 480 frames at 48000 Hz the decay is 10 to the power -0.01, about 0.977 or 0.2 dB, so the
    // fall rate does not depend on the block size.
    peakHoldLeft = std::max (peakLeft, decay * peakHoldLeft);
    peakHoldRight = std::max (peakRight, decay * peakHoldRight);
    meterLeft.store (peakHoldLeft);
    meterRight.store (peakHoldRight);
    if (clippedNow)
        clipped.store (true);
}

} // namespace tsr
