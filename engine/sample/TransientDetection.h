#pragma once

#include <functional>
#include <vector>

namespace tsr
{

class SampleAsset;

// Position finders over one analysed sample, for auto-slicing and the stretch engine's
// transient sync. Pure functions: any thread may call them; they only read the asset.

/** Where hits start within [start, end): peaks of the asset's onset envelope above a moving
    median, each located on the audio and moved back onto a zero crossing. Ascending, each more
    than 5 ms after the one before and none in the first 5 ms after start. sensitivity 0 … 1
    (values outside act as the nearest end); peaks closer than minGapMs keep the stronger.
    cancelled, when given, is asked every few hundred envelope frames, every few hundred hits
    and once at the end: once it says true the search stops and gives an empty list, so a
    caller on another thread can drop a search it no longer wants without waiting for its end. */
std::vector<int> detectTransients (const SampleAsset& asset, int start, int end, float sensitivity,
                                   double minGapMs, const std::function<bool()>& cancelled = {});

/** Cut positions every `beats` beats after start (start itself excluded), before end − 16;
    at most 4096 of them. Empty unless bpm > 1, beats > 0 and end > start, or when a step would
    be shorter than 16 frames. */
std::vector<int> beatGridSlices (int start, int end, double sampleRate, double bpm, double beats);

/** Each position moved onto the nearest transient within tolerance frames (the later one of
    two at equal distance), kept where none is in reach; a position that would not land after
    the one before is dropped. transients must be ascending. */
std::vector<int> snapToTransients (const std::vector<int>& positions, const std::vector<int>& transients,
                                   int tolerance);

} // namespace tsr
