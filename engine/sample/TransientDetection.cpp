/*
 * Turns a precomputed onset envelope, a tempo or an existing list of cuts into frame positions in
 * a sample. The detector blends two onset curves, picks peaks on that coarse frame grid, then goes
 * to the audio around each peak to find the exact start. Its ascending result is what the snapping
 * function needs as its transient list, since that one searches by bisection. Nothing is kept
 * between calls.
 */
#include "TransientDetection.h"

#include "engine/sample/SampleAsset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tsr
{

namespace
{
struct Peak
{
    int frame;
    float value;
};

// Frames of the detection function that stand above their neighbourhood's median.
// How many envelope frames (or located hits) pass between two questions to a cancel hook.
constexpr int cancelEvery = 256;

// Peaks come out in ascending frame order. The caller keeps from at 0 or above and to below
// f.size(), as neither is checked here. A cancelled search returns an empty list, the same as one
// that found nothing.
std::vector<Peak> pickPeaks (const std::vector<float>& f, int from, int to, int medianHalfWindow,
                             float offset, int minGap, const std::function<bool()>& cancelled)
{
    const auto n = (int)f.size();
    std::vector<Peak> peaks;
    std::vector<float> window;

    for (int j = from; j <= to; ++j)
    {
        if (cancelled && (j - from) % cancelEvery == cancelEvery - 1 && cancelled())
            return {};
        // Written as a negated comparison so that a NaN is skipped too.
        if (!(f[(size_t)j] >= 0.03f))
            continue;

        bool localMaximum = true;
        // Equal neighbours count as a maximum, so a flat top passes at several frames; the gap
        // rule below then keeps its first frame when minGap exceeds one.
        for (int k = std::max (j - 2, 0); k <= std::min (j + 2, n - 1) && localMaximum; ++k)
            localMaximum = k == j || f[(size_t)j] >= f[(size_t)k];
        if (!localMaximum)
            continue;

        // The upper of the two middle values for an even count.
        window.assign (f.begin() + std::max (j - medianHalfWindow, 0),
                       f.begin() + std::min (j + medianHalfWindow, n - 1) + 1);
        const auto middle = window.begin() + (std::ptrdiff_t) (window.size() / 2);
        std::nth_element (window.begin(), middle, window.end());
        if (!(f[(size_t)j] > *middle + offset))
            continue;

        // With minGap 10, peaks of 0.5 at frame 100 and 0.8 at frame 105 leave only frame 105.
        // Moving the last peak later can't bring it too near the one before it.
        if (peaks.empty() || j - peaks.back().frame >= minGap)
            peaks.push_back ({j, f[(size_t)j]});
        else if (f[(size_t)j] > peaks.back().value)
            peaks.back() = {j, f[(size_t)j]};
    }
    return peaks;
}

// The frame where the hit found near frame u starts: where a fast envelope of the mono signal
// first rises past 8 % of its swing before the loudest point, then back onto a zero crossing
// at most 2 ms earlier.
int locateHit (const SampleAsset& asset, int64_t u, int hop, std::vector<float>& envelope)
{
    const auto last = (int64_t)asset.length - 1;
    // The window reaches one hop back and two and a half hops on: u = 1000 with hop 100 searches
    // 900 to 1250. Too short a window gives u itself, held inside the sample.
    const auto a = (int)std::clamp (u - hop, (int64_t)0, last);
    const auto b = (int)std::clamp (u + hop / 2 + 2 * hop, (int64_t)0, last);
    if (b - a < 8)
        return (int)std::clamp (u, (int64_t)0, last);

    const auto* left = asset.channelData (0);
    const auto* right = asset.channelData (1);
    const auto mono = [left, right] (int i) { return left[i] + right[i]; };

    // The envelope rises at once and falls with a time constant of 0.6 ms, so it doesn't drop to
    // zero at each crossing of the waveform.
    const auto fall = (float)std::exp (-1666.6666 / asset.sampleRate);
    envelope.resize ((size_t)(b - a + 1));
    float e = 0.0f;
    for (size_t i = 0; i < envelope.size(); ++i)
    {
        e = std::max (e * fall, std::abs (mono (a + (int)i) * 0.5f));
        envelope[i] = e;
    }

    const auto loudest = (size_t)(std::max_element (envelope.begin(), envelope.end()) - envelope.begin());
    // Only the part up to the loudest point counts, so a quiet tail can't lower the threshold. A
    // low of 0.02 and a peak of 0.52 give a level of 0.06.
    const auto lowest = *std::min_element (envelope.begin(), envelope.begin() + (std::ptrdiff_t)loudest + 1);
    const auto level = lowest + 0.08f * (envelope[loudest] - lowest);

    auto i = loudest;
    while (i > 0 && envelope[i] > level)
        --i;
    auto x = a + (int)i;

    const auto earliest = std::max (x - (int)std::floor (0.002 * asset.sampleRate), 1);
    // The nearest crossing wins, and of its two frames the one closer to zero. Without a crossing
    // in reach x stays put. The lower bound of 1 keeps the reads inside the sample.
    for (int k = x - 1; k >= earliest; --k)
    {
        const auto before = mono (k);
        const auto after = mono (k + 1);
        if ((before <= 0.0f && after > 0.0f) || (before >= 0.0f && after < 0.0f))
        {
            x = std::abs (before) < std::abs (after) ? k : k + 1;
            break;
        }
    }
    return x;
}
} // namespace

std::vector<int> detectTransients (const SampleAsset& asset, int start, int end, float sensitivity,
                                   double minGapMs, const std::function<bool()>& cancelled)
{
    const auto& onsets = asset.onsets;
    const auto n = (int)std::min (onsets.flux.size(), onsets.highFlux.size());
    if (n == 0 || start >= end || asset.length < 1 || onsets.hop < 1)
        return {};

    std::vector<float> f ((size_t)n);
    for (size_t j = 0; j < f.size(); ++j)
        f[j] = 0.65f * onsets.flux[j] + 0.35f * onsets.highFlux[j];

    const auto hop = onsets.hop;
    const auto frameRate = onsets.frameRate;
    const auto medianHalfWindow = std::max ((int)std::round (0.12 * frameRate), 3);
    // NaN is caught first because clamp would let it through. Sensitivity 1 leaves an offset of
    // 0.012 above the median, 0 asks for 0.462.
    const auto s = std::isnan (sensitivity) ? 0.0f : std::clamp (sensitivity, 0.0f, 1.0f);
    const auto offset = 0.45f * std::pow (1.0f - s, 1.15f) + 0.012f;

    // A gap beyond the whole envelope is as good as an endless one.
    const auto gapFrames = std::round (minGapMs * frameRate * 0.001);
    // Clamped as a double before the cast, so a huge gap can't overflow the int. At 200 envelope
    // frames a second, 50 ms becomes 10 frames.
    const auto minGap = std::isnan (gapFrames) ? 1 : (int)std::clamp (gapFrames, 1.0, (double)n);

    // One extra envelope frame on either side catches hits whose peak lies just outside the range;
    // the located position is tested against the real limits below.
    const auto from = std::max (start / hop - 1, 0);
    const auto to = (int)std::min ((int64_t)end / hop + 1, (int64_t)n - 1);

    const auto fiveMs = (int)std::floor (0.005 * asset.sampleRate);
    std::vector<int> result;
    std::vector<float> envelope;
    const auto peaks = pickPeaks (f, from, to, medianHalfWindow, offset, minGap, cancelled);
    for (size_t k = 0; k < peaks.size(); ++k)
    {
        if (cancelled && k % cancelEvery == cancelEvery - 1 && cancelled())
            return {};
        const auto& peak = peaks[k];
        const auto x = locateHit (asset, (int64_t)peak.frame * hop, hop, envelope);
        // Two peaks may be located on the same or nearly the same frame; the later one is dropped,
        // which keeps the list strictly ascending.
        if ((int64_t)x >= (int64_t)start + fiveMs && x < end &&
            (result.empty() || x - result.back() > fiveMs))
            result.push_back (x);
    }
    if (cancelled && cancelled())
        return {};
    return result;
}

std::vector<int> beatGridSlices (int start, int end, double sampleRate, double bpm, double beats)
{
    if (!(bpm > 1.0 && beats > 0.0) || end <= start)
        return {};

    // One beat at 120 bpm and 48000 Hz is 24000 frames, so a range of 0 to 96000 is cut at 24000,
    // 48000 and 72000.
    const auto step = beats * 60.0 / bpm * sampleRate;
    if (!(step >= 16.0) || !std::isfinite (step))
        return {};

    constexpr int maxPositions = 4096;
    const auto limit = (double)end - 16.0;
    std::vector<int> positions;
    for (int k = 1; k <= maxPositions; ++k)
    {
        // From k each time, so that rounding never accumulates.
        const auto x = (double)start + std::round (k * step);
        if (x >= limit)
            break;
        positions.push_back ((int)x);
    }
    return positions;
}

std::vector<int> snapToTransients (const std::vector<int>& positions, const std::vector<int>& transients,
                                   int tolerance)
{
    std::vector<int> result;
    for (const auto p : positions)
    {
        const auto q = std::lower_bound (transients.begin(), transients.end(), p);
        auto best = p;
        // One more than the tolerance, so the strict comparisons accept a transient exactly at the
        // tolerance. The sum is 64-bit to survive the largest int.
        auto distance = (int64_t)tolerance + 1;
        if (q != transients.end() && (int64_t)*q - p < distance)
        {
            best = *q;
            distance = (int64_t)*q - p;
        }
        if (q != transients.begin() && (int64_t)p - *(q - 1) < distance)
            best = *(q - 1);

        // Positions 100 and 104 that both snap to 102 give one cut.
        if (result.empty() || best > result.back())
            result.push_back (best);
    }
    return result;
}

} // namespace tsr
