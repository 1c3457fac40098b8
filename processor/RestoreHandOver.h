#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace tsr
{

/** A project that a host restored on a thread of its own, kept from the moment the host's
    call returns until the message thread has applied its model. Meanwhile a save returns
    this tree, so a host reads back what it set whichever thread it reads on, and the model
    the editor sees changes in one message-thread call, never half-way.

    Each restore is numbered; only the latest one is applied, so a later restore (from the
    host, or one the message thread makes itself) wins over one still waiting. */
class RestoreHandOver
{
public:
    /** Any thread: the tree becomes the one waiting; returns its number. */
    std::uint32_t post (const juce::ValueTree& tree);

    /** Whether number is still the latest restore. */
    bool isLatest (std::uint32_t number) const;

    /** Message thread, once the model of restore number is in force: nothing waits any more,
        unless a later restore has been posted meanwhile. */
    void settle (std::uint32_t number);

    /** Message thread, before a restore of its own: whatever still waits is dropped. */
    void supersede();

    /** Any thread: a copy of the tree waiting, or an invalid tree when none waits. */
    juce::ValueTree waiting() const;

private:
    juce::CriticalSection lock;
    juce::ValueTree tree;
    std::uint32_t latest = 0;
};

} // namespace tsr
