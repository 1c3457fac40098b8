/*
 * Exchanges MIDI with the host by swapping buffers: prepare comes first, then begin and end
 * bracket each block.
 */
#include "MidiHandOver.h"

namespace tsr
{

void MidiHandOver::prepare (juce::MidiBuffer& engineInput, int room)
{
    engineInput.ensureSize ((size_t)room);
    output.ensureSize ((size_t)room);
    stranded.ensureSize ((size_t)room);
    // Swapping carries these addresses along, but a buffer that regrows gets a new one and is no
    // longer recognised.
    roomyStorage = {engineInput.data.begin(), output.data.begin()};
}

bool MidiHandOver::hasRoom (const juce::MidiBuffer& buffer) const noexcept
{
    const auto* storage = buffer.data.begin();
    return storage != nullptr && (storage == roomyStorage[0] || storage == roomyStorage[1]);
}

juce::MidiBuffer& MidiHandOver::begin (juce::MidiBuffer& host, juce::MidiBuffer& engineInput) noexcept
{
    engineInput.clear();
    engineInput.swapWith (host);

    // The host's buffer now holds what was the engine's input storage, empty.
    output.clear();
    // The last end() may have given output's roomy storage to the host; this takes back a roomy
    // one.
    if (!hasRoom (output) && hasRoom (host))
        output.swapWith (host);
    if (hasRoom (output))
        return output;
    stranded.clear();
    return stranded;
}

void MidiHandOver::end (juce::MidiBuffer& host) noexcept
{
    // If begin returned stranded, output is empty here, so the host receives no events.
    host.swapWith (output);
}

} // namespace tsr
