#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tsr
{

/** How a block's MIDI gets from the host's buffer to the engine and back without copying
    events and without growing a buffer on the audio thread (growing allocates).

    The host's events reach the engine's input by swapping storage, and what the engine sends
    reaches the host the same way, so storage changes hands every block: the host keeps the
    storage that carried the output, and the plug-in and standalone wrappers, which refill one
    buffer, bring that same storage back with the next block's input. Room can be made only on
    the message thread and a buffer cannot be asked how much it has, so the two storages given
    room in prepare are known by where their bytes live, and the engine writes only into one of
    them. When neither is at hand (a host that brings other storage every block), the engine
    writes into a buffer that never leaves and its MIDI is dropped rather than grow the host's. */
class MidiHandOver
{
public:
    /** Message thread, while no block runs: room for `room` bytes in the engine's input and in
        the output. */
    void prepare (juce::MidiBuffer& engineInput, int room);

    /** Audio thread, at the start of a block: moves the host's events into the engine's input
        and returns the empty buffer, with the room made in prepare, for the engine's MIDI. */
    juce::MidiBuffer& begin (juce::MidiBuffer& host, juce::MidiBuffer& engineInput) noexcept;

    /** Audio thread, at the end of the block: what the engine wrote goes to the host. */
    void end (juce::MidiBuffer& host) noexcept;

private:
    bool hasRoom (const juce::MidiBuffer& buffer) const noexcept;

    juce::MidiBuffer output, stranded;
    std::array<const juce::uint8*, 2> roomyStorage{};
};

} // namespace tsr
