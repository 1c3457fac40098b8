#include "AssetKeeper.h"

#include "engine/model/PadTable.h"

#include <algorithm>

namespace tsr
{
namespace
{
// Half the block scope: blocks finished so far.
constexpr std::uint64_t finishedBlocks (std::uint64_t scope) noexcept
{
    return scope / 2;
}
} // namespace

AssetKeeper::AssetKeeper()
{
    rowSamples.reserve ((size_t)PadTable::numPads);
}

AssetKeeper::~AssetKeeper() = default;

AssetKeeper::Kept* AssetKeeper::find (const SampleAsset* asset) noexcept
{
    const auto it =
        std::find_if (kept.begin(), kept.end(), [asset] (const Kept& k) { return k.asset.get() == asset; });
    return it != kept.end() ? &*it : nullptr;
}

void AssetKeeper::keep (SampleAsset* asset, std::uint64_t commandSerial)
{
    if (asset == nullptr)
        return;

    if (auto* entry = find (asset))
    {
        entry->lastCommand = std::max (entry->lastCommand, commandSerial);
        entry->quietSinceBlock = 0;
        return;
    }
    kept.push_back ({SampleAsset::Ptr (asset), commandSerial, 0});
}

bool AssetKeeper::heldByAudio (const SampleAsset* asset) const noexcept
{
    if (countInAsset.load (std::memory_order_acquire) == asset)
        return true;
    return std::any_of (voiceAssets.begin(), voiceAssets.end(),
                        [asset] (const auto& v) { return v.load (std::memory_order_acquire) == asset; });
}

void AssetKeeper::release (PadTable& pads, bool audioStopped)
{
    // A replaced sample may still be in a voice that took it from its row before the change;
    // the keeper's reference must outlast that voice's, so it is adopted before anything is
    // let go.
    pads.takeReplacedSamples (replaced);
    for (auto& sample : replaced)
        keep (sample.get());
    replaced.clear();

    // Rows change only on this thread, so what they name now stays named during the pass. A
    // published sample is held by its pad's record, so taking a reference to it is safe.
    rowSamples.clear();
    for (int p = 0; p < PadTable::numPads; ++p)
        if (auto* sample = pads.row (p).publishedSample())
            rowSamples.push_back (sample);
    std::sort (rowSamples.begin(), rowSamples.end());
    rowSamples.erase (std::unique (rowSamples.begin(), rowSamples.end()), rowSamples.end());
    for (auto* sample : rowSamples)
        keep (const_cast<SampleAsset*> (sample));

    // The scope the quiet samples are measured against is read before anything else:
    // whatever a block that was running at this moment started is published by the time the
    // scope has moved past it.
    // Sequentially consistent with the rows' sample pointers: a block that begins after this
    // load, or after the one below, reads every row change made before it, so it can no
    // longer read a replaced pointer.
    const auto scopeBefore = blockScope.load (std::memory_order_seq_cst);
    const auto applied = appliedCommands.load (std::memory_order_acquire);

    for (auto& k : kept)
    {
        const auto* sample = k.asset.get();
        k.outOfReach = k.lastCommand <= applied &&
                       !std::binary_search (rowSamples.begin(), rowSamples.end(), sample) &&
                       !heldByAudio (sample);
    }

    // Read again after the look: when no block began or ended meanwhile and none was running,
    // the look saw everything the audio thread holds, and no later block can reach what it
    // found out of reach.
    const auto scopeAfter = blockScope.load (std::memory_order_seq_cst);
    const bool noBlockDuringLook = scopeAfter == scopeBefore && scopeBefore % 2 == 0;

    std::vector<SampleAsset::Ptr> freeable;
    for (auto it = kept.begin(); it != kept.end();)
    {
        if (!it->outOfReach)
            it->quietSinceBlock = 0;
        else if (audioStopped || noBlockDuringLook ||
                 (it->quietSinceBlock != 0 && finishedBlocks (scopeBefore) > it->quietSinceBlock))
        {
            freeable.push_back (std::move (it->asset));
            it = kept.erase (it);
            continue;
        }
        else if (it->quietSinceBlock == 0)
        {
            // Counted after the look: this thread may have stalled since the first count while
            // blocks went on, and one of them can have started an audition from its count-in
            // and cleared the count-in before the look, its voice not published yet. Only a
            // block that ends after this load is sure to have published it.
            it->quietSinceBlock = finishedBlocks (scopeAfter);
        }
        ++it;
    }
    // The references end here, on this thread, after the list is consistent again.
}

void AssetKeeper::publishVoice (int voice, const SampleAsset* asset) noexcept
{
    if (voice >= 0 && voice < maxVoices)
        voiceAssets[(size_t)voice].store (asset, std::memory_order_release);
}

void AssetKeeper::publishCountIn (const SampleAsset* asset) noexcept
{
    countInAsset.store (asset, std::memory_order_release);
}

void AssetKeeper::publishBlockStart() noexcept
{
    blockScope.fetch_add (1, std::memory_order_seq_cst);
}

void AssetKeeper::publishBlockEnd (std::uint64_t commandsApplied) noexcept
{
    appliedCommands.store (commandsApplied, std::memory_order_release);
    blockScope.fetch_add (1, std::memory_order_seq_cst);
}

void AssetKeeper::resetAudioSide() noexcept
{
    for (auto& v : voiceAssets)
        v.store (nullptr, std::memory_order_release);
    countInAsset.store (nullptr, std::memory_order_release);
    blockScope.fetch_add (2, std::memory_order_acq_rel);
}

} // namespace tsr
