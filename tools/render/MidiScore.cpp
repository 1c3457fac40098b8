/*
 * Turns a MIDI file into one list of channel messages with times in seconds, plus the end time and
 * first tempo. The time format is checked before ticks become seconds, and the tracks are merged
 * and sorted afterwards. OfflineRenderer::render walks the list once, forwards, so it relies on
 * that ascending order.
 */
#include "MidiScore.h"

#include <cmath>

namespace tsr::render
{

namespace
{
// Ticks per quarter note above 0, or SMPTE frames (24, 25, 29 for 30 drop-frame, 30) with
// subframes above 0. Anything else gives times that are not numbers.
bool isValidTimeFormat (short format)
{
    if (format > 0)
        return true;
    // The high byte holds the negated frame rate: 0xE728 gives 25 frames per second with 40
    // subframes.
    const int framesPerSecond = -(format >> 8);
    const int subframes = format & 0xff;
    return (framesPerSecond == 24 || framesPerSecond == 25 || framesPerSecond == 29 || framesPerSecond == 30) &&
           subframes > 0;
}
} // namespace

juce::String MidiScore::read (const juce::File& file)
{
    // A refusal inside the loop below leaves the events gathered so far, so the score is usable
    // only after an empty answer.
    events.clear();
    endSeconds = 0.0;
    firstTempo = 0.0;

    const auto name = file.getFileName();
    if (!file.existsAsFile())
        return file.getFullPathName() + " does not exist.";

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return "Could not read " + name + ".";

    juce::MidiFile midi;
    if (!midi.readFrom (stream, false))
        return name + " is not a Standard MIDI File, or it is damaged.";
    if (!isValidTimeFormat (midi.getTimeFormat()))
        return name + " has no valid time division.";

    midi.convertTimestampTicksToSeconds();

    juce::MidiMessageSequence merged;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        merged.addSequence (*midi.getTrack (t), 0.0);
    merged.sort();

    for (const auto* holder : merged)
    {
        const auto& m = holder->message;
        const double seconds = m.getTimeStamp();
        // Checked before the channel filter, so a late meta event also refuses the file.
        if (!std::isfinite (seconds) || seconds < 0.0 || seconds > maxSeconds)
            return name + " plays for longer than 20 minutes.";
        endSeconds = std::max (endSeconds, seconds);

        if (m.isTempoMetaEvent() && firstTempo <= 0.0)
        {
            // 0.5 seconds per quarter gives 120 bpm.
            const double secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
            if (secondsPerQuarter > 0.0)
                firstTempo = 60.0 / secondsPerQuarter;
        }

        // Channel messages only: notes, controllers, programs, pressure and pitch bend.
        const int status = m.getRawDataSize() > 0 ? m.getRawData()[0] : 0;
        if (status >= 0x80 && status < 0xf0 && m.getRawDataSize() <= 3)
            events.push_back ({seconds, m});
    }
    return {};
}

} // namespace tsr::render
