#pragma once

namespace tsr
{

/** What every voice reads per block from the engine. */
struct VoiceClock
{
    double sampleRate = 44100.0;
    double bpm = 120.0;               // tempo of the block
    const float* bankTunes = nullptr; // the 26 bank tune totals in semitones; may be null
};

} // namespace tsr
