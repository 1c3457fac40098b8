#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tsr
{

/** MIDI written on the audio thread goes only into room made for it beforehand, since growing
    a juce::MidiBuffer allocates. A buffer cannot be asked how much room it has, so its owner
    and its writer agree on a number of bytes: the owner makes that room (MidiBuffer::ensureSize)
    on the message thread, and the writer drops an event that would take the buffer past it. */
namespace midiRoom
{

/** Adds the event at its sample position when the buffer stays within `room` bytes; false
    when it was dropped. */
bool add (juce::MidiBuffer& buffer, int room, const juce::uint8* bytes, int numBytes,
          int samplePosition) noexcept;
bool add (juce::MidiBuffer& buffer, int room, const juce::MidiMessage& message, int samplePosition) noexcept;

} // namespace midiRoom
} // namespace tsr
