#include "RetiredSamples.h"

#include <algorithm>
#include <iterator>

namespace tsr
{

RetiredSamples::~RetiredSamples()
{
    stopTimer();
}

void RetiredSamples::retire (SampleAsset::Ptr asset)
{
    if (asset == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        // Read after the pointer changed: a scope that opens later sees the new pointer.
        entries.push_back ({std::move (asset), readerSequence.load (std::memory_order_seq_cst)});
    }
    release();
}

void RetiredSamples::release()
{
    std::vector<Entry> freeable;
    bool waiting = false;
    {
        const juce::ScopedLock sl (lock);
        const auto now = readerSequence.load (std::memory_order_acquire);

        // Still reachable only when the audio thread was inside a scope at retirement (odd
        // stamp) and has not left it since (the sequence has not moved).
        const auto firstFreeable = std::stable_partition (
            entries.begin(), entries.end(),
            [now] (const Entry& e) { return (e.readerStamp & 1) != 0 && e.readerStamp == now; });
        std::move (firstFreeable, entries.end(), std::back_inserter (freeable));
        entries.erase (firstFreeable, entries.end());
        waiting = !entries.empty();
    }

    if (waiting)
    {
        if (!isTimerRunning())
            startTimer (releaseTickMs);
    }
    else
    {
        stopTimer();
    }
    // Dropped here, outside the lock.
}

int RetiredSamples::size() const
{
    const juce::ScopedLock sl (lock);
    return (int)entries.size();
}

void RetiredSamples::timerCallback()
{
    release();
}

} // namespace tsr
