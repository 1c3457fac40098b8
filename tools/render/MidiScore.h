#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace tsr::render
{

/** The channel messages of a Standard MIDI File (type 0, 1 or 2, every track merged) with
    their times in seconds, through the file's tempo map. System exclusive and meta events
    do not play; the last event of any kind (an end-of-track marker, say) marks the end. */
class MidiScore
{
public:
    /** The longest score played, as long as the longest sample the instrument loads. */
    static constexpr double maxSeconds = 1200.0;

    struct Event
    {
        double seconds = 0.0;
        juce::MidiMessage message;
    };

    /** Reads the file; an empty text means success, else the sentence saying why not. */
    juce::String read (const juce::File& file);

    const std::vector<Event>& getEvents() const noexcept { return events; }
    double getEndSeconds() const noexcept { return endSeconds; }

    /** Tempo of the file's first tempo event in beats per minute, 0 when it has none. */
    double getFirstTempo() const noexcept { return firstTempo; }

private:
    std::vector<Event> events;
    double endSeconds = 0.0;
    double firstTempo = 0.0;
};

} // namespace tsr::render
