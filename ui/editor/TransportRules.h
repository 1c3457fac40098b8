#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>

namespace tsr::ui
{

/** The internal tempo's limits, in beats per minute. */
constexpr double lowestTempo = 30.0;
constexpr double highestTempo = 300.0;

/** TAP TEMPO: keeps the times of the last five taps and turns their average interval into a
    tempo. A pause of more than two seconds starts a new series. */
class TapTempo
{
public:
    /** A tap at nowMs; the tempo the kept taps give (rounded to 0.1, within 30 .. 300), or
        nothing while fewer than two taps are kept. A tap at the very time of the last one is
        ignored, so two events of one press never make an interval of nought. */
    std::optional<double> tap (double nowMs);

    int size() const noexcept { return times.size(); }

private:
    juce::Array<double> times;
};

/** The TEMPO field's text: the tempo with two decimals, and " HOST" while the host plays. */
juce::String tempoText (double bpm, bool hostPlaying);

/** Reads a typed tempo: only the digits and points count ("140 bpm" reads 140); nothing when
    the number lies outside 30 .. 300 or there is none. */
std::optional<double> parseTempo (const juce::String& text);

/** The tempo one wheel step moves to: 1 BPM, 0.01 with SHIFT, within 30 .. 300. */
double nudgedTempo (double bpm, int steps, bool fine);

/** The octaves INSTRUMENT mode may reach for a root note, lowest and highest, so that key 0
    never plays below note 0 and key 15 never above 127 (the highest is never below the
    lowest). */
std::pair<int, int> instrumentOctaveRange (int rootNote);

/** How long PLAY WITH FX lets a region sound, in whole milliseconds: its length, held within
    50 ms .. 30 s. */
int auditionMillis (int regionFrames, double sampleRate);

} // namespace tsr::ui
