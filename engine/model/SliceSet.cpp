/*
 * Cuts a sample into slices: regions are built from the ascending marker list, and new markers are
 * found on the beat grid, at transients or by combining the two. Detection has two stages:
 * regenerateMarkers fills only proposedMarkers, and acceptProposal then puts them in place of
 * markers. The sample's length is passed in, not stored, so the open end of a range is resolved
 * anew on each call.
 */
#include "SliceSet.h"

#include "engine/sample/SampleAsset.h"
#include "engine/sample/TransientDetection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tsr
{

namespace
{
constexpr std::array<double, SliceSet::numGridLengths> beatsOfGrid{4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625};

// Markers keep this far from each other and from the range ends.
constexpr int minSliceFrames = 32;

int zeroSearchRadius (const SampleAsset& asset) noexcept
{
    return (int)(asset.sampleRate * 0.0015);
}

int toInt (long long value) noexcept
{
    // Saturates, so that a huge snapped position ends at an int limit instead of wrapping round.
    return (int)std::clamp (value, (long long)std::numeric_limits<int>::min(),
                            (long long)std::numeric_limits<int>::max());
}
} // namespace

double SliceSet::gridBeats (int gridIndex) noexcept
{
    return beatsOfGrid[(size_t)std::clamp (gridIndex, 0, numGridLengths - 1)];
}

std::pair<int, int> SliceSet::range (int sampleLength) const noexcept
{
    // The start stays on a real frame, or at 0 in an empty sample. An end at or before the start
    // is passed through, so callers must expect an empty or reversed range.
    const int s = start >= 0 ? std::min (start, std::max (sampleLength - 1, 0)) : 0;
    const int e = end <= 0 || end > sampleLength ? sampleLength : end;
    return {s, e};
}

std::vector<std::pair<int, int>> SliceSet::buildRegions (int sampleLength) const
{
    const auto [s, e] = range (sampleLength);
    std::vector<std::pair<int, int>> regions;
    if (s >= e)
        return regions;

    int cut = s;
    for (const int m : markers)
    {
        // With the range 0 to 100 and markers 20, 40, 60 and 80, only 40 cuts: 20 is below 32, 60
        // is below 40 + 32 and 80 is above 100 - 32. The regions are (0, 40) and (40, 100).
        if ((long long)cut + minSliceFrames - 1 < m && (long long)m < (long long)e - (minSliceFrames - 1))
        {
            regions.emplace_back (cut, std::max (m, cut));
            cut = m;
        }
    }
    regions.emplace_back (cut, std::max (e, cut));
    return regions;
}

double SliceSet::effectiveBpm (const SampleAsset& asset) const noexcept
{
    if (bpm > 1.0)
        return bpm;
    // The factor scales only the detected tempo, not the set's own. Every path returns more than
    // 1, so callers can divide by the result.
    const double detected = asset.bpm * (double)asset.tempoFactor;
    return detected > 1.0 ? detected : 120.0;
}

int SliceSet::moveMarker (int index, int position, int sampleLength) noexcept
{
    const int count = (int)markers.size();
    if (index < 0 || index >= count)
        return -1;

    const long long lo = index == 0 ? start : markers[(size_t)index - 1];
    const long long hi = index < count - 1 ? markers[(size_t)index + 1]
                                           : (end <= 0 || end > sampleLength ? sampleLength : end);
    // With 64 frames or fewer between the neighbours the limits would meet or cross, and
    // std::clamp needs them in order. Between 100 and 200, a request for 190 gives 168.
    if (lo + minSliceFrames < hi - minSliceFrames)
        markers[(size_t)index] =
            toInt (std::clamp ((long long)position, lo + minSliceFrames, hi - minSliceFrames));
    return index;
}

int SliceSet::nearestMarker (int position, int tolerance) const noexcept
{
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < markers.size(); ++i)
    {
        const long long distance = std::llabs ((long long)markers[i] - position);
        if (distance <= tolerance && (best < 0 || distance < bestDistance))
        {
            best = (int)i;
            bestDistance = distance;
        }
    }
    return best;
}

int SliceSet::snapPosition (const SampleAsset& asset, int position) const noexcept
{
    if (snapGrid)
    {
        // Frames per grid step: one beat at 120 BPM and 48000 Hz is 24000, so position 30000 with
        // start 0 lies 1.25 steps in and goes to 24000. Steps of 16 frames or fewer are not
        // snapped to.
        const double step = gridBeats (grid) * 60.0 / effectiveBpm (asset) * asset.sampleRate;
        if (step > 16.0)
            position = toInt ((long long)start +
                              std::llrint (std::round (((double)position - (double)start) / step) * step));
    }

    // Runs last, since rounding to the grid afterwards would move the position off the crossing.
    if (snapZero)
        position = asset.findZeroCrossing (position, zeroSearchRadius (asset));

    return position;
}

bool SliceSet::regenerateMarkers (const SampleAsset& asset, const std::function<bool()>& cancelled)
{
    const auto [s, e] = range (asset.length);
    const double tempo = effectiveBpm (asset);
    const double beats = gridBeats (grid);
    const double rate = asset.sampleRate;

    std::vector<int> candidates;
    switch (mode)
    {
        case gridMode:
            candidates = beatGridSlices (s, e, rate, tempo, beats);
            if (snapZero)
                for (auto& position : candidates)
                    position = asset.findZeroCrossing (position, zeroSearchRadius (asset));
            break;

        case transientMode:
            candidates = detectTransients (asset, s, e, sens, 35.0, cancelled);
            break;

        case smartMode:
        {
            // Grid positions pulled onto transients within a quarter of a grid step, at most 45 ms.
            const auto tolerance = (int)std::min (beats * 60.0 / tempo * rate * 0.25, rate * 0.045);
            // At 48000 Hz and 120 BPM a one-beat step has a quarter of 6000 frames, so the cap of
            // about 2160 applies; for a 1/16 beat the quarter, 375, is smaller.
            candidates = snapToTransients (
                beatGridSlices (s, e, rate, tempo, beats),
                detectTransients (asset, s, e, std::max (sens, 0.35f), 35.0, cancelled), tolerance);
            break;
        }

        default:
            break;
    }

    // Asked before proposedMarkers is touched, so a cancelled run keeps the old proposal.
    if (cancelled && cancelled())
        return false;

    proposedMarkers.clear();
    for (const int m : candidates)
    {
        const bool inside = (long long)s + minSliceFrames < m && (long long)m < (long long)e - minSliceFrames;
        // The signed difference also drops a candidate that lies behind the last kept one, so the
        // proposal comes out ascending, as markers must be.
        if (inside && (proposedMarkers.empty() || (long long)m - proposedMarkers.back() >= minSliceFrames))
            proposedMarkers.push_back (m);
    }
    return true;
}

void SliceSet::acceptProposal()
{
    // Accepting an empty proposal removes all markers.
    markers = proposedMarkers;
    proposedMarkers.clear();
}

} // namespace tsr
