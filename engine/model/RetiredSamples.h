#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace tsr
{

/** Counted references to samples that the audio thread may still be reading through a plain
    pointer, kept on the message thread until it can no longer be.

    The audio thread brackets its reading in a ReadScope (one per block) and keeps no plain
    pointer past the end of a scope. The message thread retires a reference once the audio
    thread can no longer come by its pointer anew (the pointer was unpublished, or the command
    that carried it was taken): the reference is dropped at once when no scope is open, else
    once the audio thread has left the scope it was in. A
    timer on the message thread looks for such references while any wait, so a sample goes as
    soon as the block that might read it has ended, and the asset pool then sees it idle. The
    audio thread never frees a sample and never waits.

    Only one thread, the audio thread, opens scopes, and they do not nest. Everything else is
    for the message thread. */
class RetiredSamples : private juce::Timer
{
public:
    /** How often the message thread looks for references the audio thread has let go of. */
    static constexpr int releaseTickMs = 50;

    RetiredSamples() = default;
    ~RetiredSamples() override;

    class ReadScope
    {
    public:
        explicit ReadScope (const RetiredSamples& r) noexcept : retired (r)
        {
            retired.readerSequence.fetch_add (1, std::memory_order_seq_cst);
        }
        ~ReadScope() { retired.readerSequence.fetch_add (1, std::memory_order_release); }

        ReadScope (const ReadScope&) = delete;
        ReadScope& operator= (const ReadScope&) = delete;

    private:
        const RetiredSamples& retired;
    };

    /** Keeps the reference until the audio thread has left the scope it is in now. Call it
        after the pointer the audio thread reads has changed. Null is ignored. */
    void retire (SampleAsset::Ptr asset);

    /** Drops the references the audio thread can no longer reach. The timer calls it too. */
    void release();

    /** References still kept. */
    int size() const;

private:
    struct Entry
    {
        SampleAsset::Ptr asset;
        std::uint64_t readerStamp;
    };

    void timerCallback() override;

    // Odd while the audio thread is inside a ReadScope; every entry and exit counts.
    mutable std::atomic<std::uint64_t> readerSequence{0};
    mutable juce::CriticalSection lock; // never taken on the audio thread
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (RetiredSamples)
};

} // namespace tsr
