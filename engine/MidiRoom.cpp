#include "MidiRoom.h"

#include <cstdint>

namespace tsr::midiRoom
{

bool add (juce::MidiBuffer& buffer, int room, const juce::uint8* bytes, int numBytes,
          int samplePosition) noexcept
{
    // The buffer keeps each event as its sample position, its length and its bytes.
    const int needed = (int)(sizeof (std::int32_t) + sizeof (std::uint16_t)) + numBytes;
    if (numBytes <= 0 || buffer.data.size() + needed > room)
        return false;
    return buffer.addEvent (bytes, numBytes, samplePosition);
}

bool add (juce::MidiBuffer& buffer, int room, const juce::MidiMessage& message, int samplePosition) noexcept
{
    return add (buffer, room, message.getRawData(), message.getRawDataSize(), samplePosition);
}

} // namespace tsr::midiRoom
