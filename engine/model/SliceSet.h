#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tsr
{

class SampleAsset;

/** How one sample is cut into slices: the sliced range, the markers, a detected proposal the
    user has not accepted yet, and the slicer's settings. A plain value; message thread only.
    Positions are in full-rate frames of the sample. */
struct SliceSet
{
    enum Mode : int
    {
        gridMode = 0,
        transientMode = 1,
        smartMode = 2
    };

    int start = 0;
    int end = 0;                      // exclusive; <= 0 the end of the sample
    std::vector<int> markers;         // ascending
    std::vector<int> proposedMarkers; // the last detection, not yet accepted
    double bpm = 0.0;                 // <= 1: the sample's detected tempo
    int grid = 2;                     // index into gridBeats
    float sens = 0.5f;                // transient sensitivity 0 … 1
    int mode = smartMode;
    bool snapGrid = false; // marker moves snap to the grid
    bool snapZero = true;  // marker positions snap to the nearest zero crossing

    static constexpr int numGridLengths = 7;

    /** Beats per grid step: 4, 2, 1, 1/2 … 1/16 for index 0 … 6 (clamped). */
    static double gridBeats (int gridIndex) noexcept;

    /** The sliced range [first, second) within a sample of this length. */
    std::pair<int, int> range (int sampleLength) const noexcept;

    /** The (start, end) regions the markers cut from the range. Markers within 32 frames of a
        range end or of the previous cut are ignored. */
    std::vector<std::pair<int, int>> buildRegions (int sampleLength) const;

    /** The set's tempo when above 1, else the sample's detected tempo times its tempo factor
        when above 1, else 120. */
    double effectiveBpm (const SampleAsset& asset) const noexcept;

    /** Moves a marker, keeping 32 frames to its neighbours (or to the range ends); it stays
        where it is when there is no such room. The index, or -1 for one outside the list. */
    int moveMarker (int index, int position, int sampleLength) noexcept;

    /** The nearest marker within tolerance frames (the lower index on a tie), or -1. */
    int nearestMarker (int position, int tolerance) const noexcept;

    /** A position moved onto the grid and then onto a zero crossing, as the switches say. */
    int snapPosition (const SampleAsset& asset, int position) const noexcept;

    /** Detects markers by the set's mode into proposedMarkers; markers stay as they are.
        cancelled, when given, is asked now and then during a transient search (see
        detectTransients) and once at the end: when it says true the proposal is left as it was
        and false is returned. */
    bool regenerateMarkers (const SampleAsset& asset, const std::function<bool()>& cancelled = {});

    /** The proposal becomes the markers. */
    void acceptProposal();

    bool operator== (const SliceSet&) const = default;
};

} // namespace tsr
