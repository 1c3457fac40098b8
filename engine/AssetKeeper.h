#pragma once

#include "engine/sample/SampleAsset.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tsr
{

class PadTable;

/** Keeps samples alive for the audio thread, so that it never reads a freed sample and never
    frees one itself (see the threading notes in SamplerEngine.h).

    The message thread keeps one counted reference for every sample the audio thread may
    reach: samples carried by queued commands (keep), samples published on pad rows and
    samples the pad table replaced (both adopted by every release pass). The audio thread
    publishes what it still holds: the samples of its voices and of an armed count-in, the
    number of commands it has applied, and when each block begins and ends. A kept sample is
    let go, on the message thread, once it is out of the audio thread's reach (no queued
    command, pad row, voice or count-in names it) and no block can still be reading: either no
    block ran at all while the pass looked, so what the last block published is the whole
    truth and every later block sees the rows as they are now; or a block that ended after the
    sample was first seen out of reach has published since. So samples go whether or not blocks
    run (a stopped host, a program without an audio device), and any voice reference that
    outlives the keeper's is never the last one.

    keep, release and numKept run on the message thread; the publish calls on the audio
    thread, where they only store atomics; resetAudioSide while no block is rendered. */
class AssetKeeper
{
public:
    static constexpr int maxVoices = 100;

    AssetKeeper();
    ~AssetKeeper();

    /** Keeps the sample until the audio thread has applied the command with this serial
        (the count of accepted commands including it), or, for 0, until it is out of reach. */
    void keep (SampleAsset* asset, std::uint64_t commandSerial = 0);

    /** Keeps every sample the pad rows publish and every sample the table replaced, then lets
        go of the samples that have been out of reach for a finished block, or at once when the
        audio thread is stopped. */
    void release (PadTable& pads, bool audioStopped = false);

    int numKept() const noexcept { return (int)kept.size(); }

    // Audio thread.
    void publishVoice (int voice, const SampleAsset* asset) noexcept;
    void publishCountIn (const SampleAsset* asset) noexcept;
    /** First thing of a block, before it reads a row, a command or a voice. */
    void publishBlockStart() noexcept;
    /** Last thing of a block, after its voices and count-in are published. */
    void publishBlockEnd (std::uint64_t commandsApplied) noexcept;

    /** Nothing held by voices or a count-in, and a block boundary passed: for prepare and
        other calls made while the audio thread is stopped. */
    void resetAudioSide() noexcept;

private:
    struct Kept
    {
        SampleAsset::Ptr asset;
        std::uint64_t lastCommand = 0;
        std::uint64_t quietSinceBlock = 0; // blocks finished when seen out of reach; 0 none
        bool outOfReach = false;           // what the current pass saw
    };

    Kept* find (const SampleAsset* asset) noexcept;
    bool heldByAudio (const SampleAsset* asset) const noexcept;

    std::vector<Kept> kept;
    std::vector<const SampleAsset*> rowSamples; // scratch of release
    std::vector<SampleAsset::Ptr> replaced;     // scratch of release

    std::array<std::atomic<const SampleAsset*>, maxVoices> voiceAssets{};
    std::atomic<const SampleAsset*> countInAsset{nullptr};
    std::atomic<std::uint64_t> appliedCommands{0};
    // Odd while a block runs, even between blocks; half of it counts the blocks finished. It
    // starts at 2 so that a count of 0 can mean "not seen out of reach".
    std::atomic<std::uint64_t> blockScope{2};

    JUCE_DECLARE_NON_COPYABLE (AssetKeeper)
};

} // namespace tsr
