/*
 * Works out the numbers behind the tempo controls, the instrument's octave keys and the region
 * audition. Only TapTempo keeps state, its recent taps; the rest depends on the arguments alone. A
 * typed tempo out of range is refused, while a tapped or nudged one is clamped.
 */
#include "TransportRules.h"

#include <algorithm>
#include <cmath>

namespace tsr::ui
{
namespace
{
constexpr double tapSeriesGapMs = 2000.0;
constexpr int keptTaps = 5;
} // namespace

std::optional<double> TapTempo::tap (double nowMs)
{
    if (!times.isEmpty())
    {
        const double since = nowMs - times.getLast();
        if (since == 0.0)
            return std::nullopt;
        if (since > tapSeriesGapMs)
            times.clear();
    }
    times.add (nowMs);
    while (times.size() > keptTaps)
        times.remove (0);
    // n taps span n - 1 intervals. Taps at 0, 500 and 1010 ms give 2 * 600000 / 1010, rounded to
    // 1188, hence 118.8 BPM.
    const int n = times.size();
    const double span = times.getLast() - times.getFirst();
    if (n < 2 || span <= 0.0)
        return std::nullopt;
    const double bpm = std::round ((n - 1) * 600000.0 / span) * 0.1;
    return std::clamp (bpm, lowestTempo, highestTempo);
}

juce::String tempoText (double bpm, bool hostPlaying)
{
    return juce::String (bpm, 2) + (hostPlaying ? " HOST" : "");
}

std::optional<double> parseTempo (const juce::String& text)
{
    const auto number = text.retainCharacters ("0123456789.");
    if (!number.containsAnyOf ("0123456789"))
        return std::nullopt;
    const double value = number.getDoubleValue();
    if (value < lowestTempo || value > highestTempo)
        return std::nullopt;
    return value;
}

double nudgedTempo (double bpm, int steps, bool fine)
{
    return std::clamp (bpm + steps * (fine ? 0.01 : 1.0), lowestTempo, highestTempo);
}

std::pair<int, int> instrumentOctaveRange (int rootNote)
{
    const int root = std::clamp (rootNote, 0, 127);
    const int lowest = -(root / 12);
    // 112 is 127 less the 15 of the top key: root 60 reaches octave 4, where key 15 plays 123.
    return {lowest, std::max (lowest, std::max (0, (112 - root) / 12))};
}

int auditionMillis (int regionFrames, double sampleRate)
{
    const double seconds = std::clamp (regionFrames / std::max (sampleRate, 1.0), 0.05, 30.0);
    return (int)(seconds * 1000.0);
}

} // namespace tsr::ui
