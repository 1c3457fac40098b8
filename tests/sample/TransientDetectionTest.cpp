#include "engine/sample/TransientDetection.h"
#include "analysis/TestSignals.h"
#include "engine/sample/SampleAsset.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace tsr
{
namespace transient_detection_test
{
using test::TestSignals;

SampleAsset::Ptr analysed (const juce::AudioBuffer<float>& source, double sampleRate)
{
    SampleAsset::Ptr asset = new SampleAsset (source, sampleRate, "hits", juce::File());
    asset->analyse();
    return asset;
}

// Noise hits at the given seconds, in silence.
juce::AudioBuffer<float> hitsAt (std::initializer_list<double> seconds, double sampleRate, int channels,
                                 double totalSeconds = 3.0, std::initializer_list<float> levels = {})
{
    juce::AudioBuffer<float> buffer (channels, (int)(totalSeconds * sampleRate));
    buffer.clear();
    auto level = levels.begin();
    uint32_t seed = 0x1234567u;
    for (const auto s : seconds)
    {
        TestSignals::addHit (buffer, (int)std::lround (s * sampleRate), sampleRate,
                             level == levels.end() ? 0.8f : *level++, 0.006, seed);
        seed = seed * 747796405u + 2891336453u;
    }
    return buffer;
}

// A hit after silence starts on its first frame: the start lands on the crossing out of the
// silence, the frame before the hit or the hit itself. Over the tail of an earlier hit the
// crossing search may go back up to 2 ms, or forward to the first crossing inside the hit.
void expectHitsFound (const std::vector<int>& found, const std::vector<int>& truth, int early = 1,
                      int late = 0)
{
    ASSERT_EQ (found.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i)
    {
        EXPECT_GE (found[i], truth[i] - early) << i;
        EXPECT_LE (found[i], truth[i] + late) << i;
    }
}

struct RateCase
{
    double sampleRate;
    int channels;
};

TEST (TransientDetection, FindsHitsWhereTheyStart)
{
    constexpr std::array<RateCase, 4> cases{{{44100.0, 1}, {44100.0, 2}, {48000.0, 2}, {96000.0, 2}}};
    for (const auto& c : cases)
    {
        const auto asset =
            analysed (hitsAt ({0.25, 0.6, 1.0, 1.37, 2.5}, c.sampleRate, c.channels), c.sampleRate);
        std::vector<int> truth;
        for (const auto s : {0.25, 0.6, 1.0, 1.37, 2.5})
            truth.push_back ((int)std::lround (s * c.sampleRate));

        SCOPED_TRACE (c.sampleRate);
        expectHitsFound (asset->transients, truth);
        expectHitsFound (detectTransients (*asset, 0, asset->length, 0.45f, 35.0), truth);
    }
}

TEST (TransientDetection, FindsTheBeatsOfADrumLoop)
{
    constexpr double rate = 44100.0;
    const auto asset = analysed (TestSignals::drumLoop (100.0, 2, rate), rate);

    // Every eighth after the first (which sits in the first 5 ms).
    std::vector<int> truth;
    for (int eighth = 1; eighth < 16; ++eighth)
        truth.push_back ((int)std::lround (eighth * 0.5 * 60.0 / 100.0 * rate));
    expectHitsFound (detectTransients (*asset, 0, asset->length, 1.0f, 35.0), truth, (int)(0.002 * rate),
                     (int)(0.001 * rate));
}

// A hook that never says stop changes nothing; one that says stop gives an empty list, also
// when it says so only at its last question, after every hit was found.
TEST (TransientDetection, ACancelledSearchFindsNothing)
{
    constexpr double rate = 44100.0;
    const auto asset = analysed (hitsAt ({0.5, 1.0, 1.5, 2.0}, rate, 2), rate);
    const auto plain = detectTransients (*asset, 0, asset->length, 0.45f, 35.0);
    ASSERT_EQ (plain.size(), 4u);
    int asked = 0;
    EXPECT_EQ (detectTransients (*asset, 0, asset->length, 0.45f, 35.0, [&] { return ++asked < 0; }), plain);
    ASSERT_GE (asked, 1);
    int questions = 0;
    const int last = asked;
    EXPECT_EQ (detectTransients (*asset, 0, asset->length, 0.45f, 35.0, [&] { return ++questions == last; }),
               std::vector<int>());
}

TEST (TransientDetection, KeepsToTheRange)
{
    constexpr double rate = 44100.0;
    const auto asset = analysed (hitsAt ({0.5, 1.0, 1.5, 2.0}, rate, 2), rate);
    const auto found = detectTransients (*asset, (int)(0.75 * rate), (int)(1.75 * rate), 0.45f, 35.0);
    expectHitsFound (found, {44100, 66150});

    // A hit within 5 ms after start is not a cut point: it is the start.
    EXPECT_EQ (detectTransients (*asset, 22050 - 100, 30000, 0.45f, 35.0), std::vector<int>());
    EXPECT_EQ (detectTransients (*asset, 22050, 22050, 0.45f, 35.0), std::vector<int>());
    EXPECT_EQ (detectTransients (*asset, 50000, 1000, 0.45f, 35.0), std::vector<int>());

    // Ranges reaching outside the sample cover what is there.
    expectHitsFound (detectTransients (*asset, -100000, std::numeric_limits<int>::max(), 0.45f, 35.0),
                     {22050, 44100, 66150, 88200});
}

TEST (TransientDetection, SampleStartingWithItsHitReportsNothingThere)
{
    constexpr double rate = 48000.0;
    const auto asset = analysed (hitsAt ({0.0, 1.0}, rate, 1, 2.0), rate);
    expectHitsFound (asset->transients, {48000});
}

TEST (TransientDetection, SilenceAndEmptyAssetsHaveNone)
{
    juce::AudioBuffer<float> silence (2, 100000);
    silence.clear();
    EXPECT_TRUE (analysed (silence, 44100.0)->transients.empty());

    const auto empty = analysed (juce::AudioBuffer<float> (1, 0), 44100.0);
    EXPECT_TRUE (detectTransients (*empty, 0, 100, 1.0f, 35.0).empty());

    // An asset whose analysis has not run has no onset frames.
    SampleAsset fresh (hitsAt ({0.5}, 44100.0, 1), 44100.0, "fresh", juce::File());
    EXPECT_TRUE (detectTransients (fresh, 0, fresh.length, 1.0f, 35.0).empty());
}

// Hits 50 ms apart with a 100 ms minimum gap: only the stronger stays, and the later one only
// when it is strictly stronger. The flux is logarithmic, so a hit only counts as the weaker
// when it is far quieter: a quiet hit from silence rises about as far as a loud one over it.
TEST (TransientDetection, HitsWithinTheMinimumGapKeepTheStronger)
{
    constexpr double rate = 44100.0;
    const auto firstLouder = analysed (hitsAt ({1.0, 1.05}, rate, 1, 2.0, {0.9f, 0.0005f}), rate);
    expectHitsFound (detectTransients (*firstLouder, 0, firstLouder->length, 0.45f, 100.0), {44100});

    const auto secondLouder = analysed (hitsAt ({1.0, 1.05}, rate, 1, 2.0, {0.0005f, 0.9f}), rate);
    expectHitsFound (detectTransients (*secondLouder, 0, secondLouder->length, 0.45f, 100.0), {46305});

    // With a short gap both are cuts.
    expectHitsFound (detectTransients (*secondLouder, 0, secondLouder->length, 1.0f, 20.0), {44100, 46305});
}

// Loud hits and hits 40 dB quieter: full sensitivity finds all, none finds only the loud ones,
// and values beyond either end act as that end.
TEST (TransientDetection, SensitivitySetsHowFarAboveTheMedianAPeakMustRise)
{
    constexpr double rate = 44100.0;
    const auto asset =
        analysed (hitsAt ({0.5, 1.0, 1.5, 2.0}, rate, 2, 2.5, {0.9f, 0.009f, 0.9f, 0.009f}), rate);
    const auto find = [&asset] (float sensitivity)
    { return detectTransients (*asset, 0, asset->length, sensitivity, 35.0); };

    expectHitsFound (find (1.0f), {22050, 44100, 66150, 88200});
    expectHitsFound (find (0.0f), {22050, 66150});
    EXPECT_EQ (find (7.0f), find (1.0f));
    EXPECT_EQ (find (-3.0f), find (0.0f));
    EXPECT_EQ (find (std::numeric_limits<float>::quiet_NaN()), find (0.0f));
}

TEST (TransientDetection, OddGapsGiveADefinedResult)
{
    constexpr double rate = 44100.0;
    const auto asset = analysed (hitsAt ({0.5, 1.0, 1.5}, rate, 1, 2.0), rate);
    for (const auto gap : {0.0, -50.0, std::numeric_limits<double>::quiet_NaN()})
        expectHitsFound (detectTransients (*asset, 0, asset->length, 0.45f, gap), {22050, 44100, 66150});

    // A gap longer than the sample keeps the strongest peak alone.
    for (const auto gap : {1.0e6, std::numeric_limits<double>::infinity()})
        EXPECT_EQ (detectTransients (*asset, 0, asset->length, 0.45f, gap).size(), 1u);
}

struct GridCase
{
    int start;
    int end;
    double sampleRate;
    double bpm;
    double beats;
    std::vector<int> expected;
};

TEST (TransientDetection, BeatGridSlices)
{
    const std::array<GridCase, 12> cases{{
        {0, 100000, 44100.0, 120.0, 1.0, {22050, 44100, 66150, 88200}},
        {0, 88216, 44100.0, 120.0, 1.0, {22050, 44100, 66150}}, // 88200 is not before end − 16
        {0, 88217, 44100.0, 120.0, 1.0, {22050, 44100, 66150, 88200}},
        {1000, 70000, 44100.0, 123.4, 1.0, {22442, 43885, 65327}}, // 21442.46… per beat, rounded from k
        {0, 100000, 44100.0, 120.0, 0.5, {11025, 22050, 33075, 44100, 55125, 66150, 77175, 88200, 99225}},
        {0, 100000, 44100.0, 120.0, 15.0 / 22050.0, {}}, // a step under 16 frames
        {0, 100000, 44100.0, 1.0, 1.0, {}},
        {0, 100000, 44100.0, -120.0, 1.0, {}},
        {0, 100000, 44100.0, 120.0, 0.0, {}},
        {5000, 5000, 44100.0, 120.0, 1.0, {}},
        {0, 100000, 0.0, 120.0, 1.0, {}},
        {0, 100000, 44100.0, std::numeric_limits<double>::quiet_NaN(), 1.0, {}},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (beatGridSlices (c.start, c.end, c.sampleRate, c.bpm, c.beats), c.expected)
            << c.bpm << " " << c.end;
}

TEST (TransientDetection, BeatGridStopsAt4096Positions)
{
    // 16 frames a step, far more room than 4096 steps need.
    const auto positions = beatGridSlices (0, std::numeric_limits<int>::max(), 960.0, 120.0, 1.0 / 30.0);
    ASSERT_EQ (positions.size(), 4096u);
    EXPECT_EQ (positions.front(), 16);
    EXPECT_EQ (positions.back(), 4096 * 16);

    EXPECT_EQ (beatGridSlices (0, std::numeric_limits<int>::max(), std::numeric_limits<double>::infinity(),
                               120.0, 1.0),
               std::vector<int>());
}

struct SnapCase
{
    std::vector<int> positions;
    std::vector<int> transients;
    int tolerance;
    std::vector<int> expected;
};

TEST (TransientDetection, SnapsToTheNearestTransientInReach)
{
    const std::array<SnapCase, 11> cases{{
        {{1000, 1010}, {1005}, 10, {1005}}, // both reach 1005: one result
        {{1000, 1010}, {1005}, 4, {1000, 1010}},
        {{1000}, {1010}, 10, {1010}}, // exactly at the tolerance is in reach
        {{1000}, {1010}, 9, {1000}},
        {{1000}, {990}, 10, {990}},
        {{1000}, {990, 1010}, 10, {1010}}, // equal distance: the later
        {{1000}, {992, 1010}, 10, {992}},
        {{1000, 3000}, {100, 200}, 5000, {200}}, // beyond every transient: the last one
        {{1000, 2000}, {}, 10, {1000, 2000}},
        {{1000, 1200}, {1100}, -1, {1000, 1200}},
        {{1000, 2000}, {1500}, std::numeric_limits<int>::max(), {1500}},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (snapToTransients (c.positions, c.transients, c.tolerance), c.expected) << c.tolerance;
}

} // namespace transient_detection_test
} // namespace tsr
