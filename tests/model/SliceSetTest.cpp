#include "engine/model/SliceSet.h"
#include "ModelAssets.h"
#include "analysis/TestSignals.h"
#include "engine/model/SliceStore.h"
#include "engine/sample/TransientDetection.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tsr
{
namespace
{
using Regions = std::vector<std::pair<int, int>>;

TEST (SliceSet, SampleKeys)
{
    const auto unsaved = test::makeAsset (10, "Take 3");
    EXPECT_EQ (sampleKey (*unsaved), "unsaved:Take 3");

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kick.wav");
    const auto saved = test::makeAsset (10, "kick", file);
    EXPECT_EQ (sampleKey (*saved), file.getFullPathName());
}

TEST (SliceSet, StoreKeepsOnlyTunesAndFactorsThatMatter)
{
    SliceStore store;
    store.setTune ("a", 0.0f, 0.00005f);
    store.setTune ("b", 0.0001f, 0.0f);
    store.setTune ("c", -2.0f, 30.0f);
    EXPECT_EQ (store.tunes.count ("a"), 0u);
    EXPECT_EQ (store.tuneFor ("b"), std::make_pair (0.0001f, 0.0f));
    EXPECT_EQ (store.tuneFor ("c"), std::make_pair (-2.0f, 30.0f));
    EXPECT_EQ (store.tuneFor ("none"), std::make_pair (0.0f, 0.0f));
    store.setTune ("c", 0.0f, 0.0f);
    EXPECT_EQ (store.tunes.count ("c"), 0u);

    struct Case
    {
        float factor;
        bool kept;
    };
    constexpr std::array cases{Case{1.00005f, false}, Case{-2.0f, false},  Case{0.0f, false},
                               Case{1.5f, true},      Case{0.9998f, true}, Case{1.0f, false}};
    for (const auto& c : cases)
    {
        store.setBpmFactor ("x", 2.0f);
        store.setBpmFactor ("x", c.factor);
        EXPECT_EQ (store.bpmFactors.count ("x"), c.kept ? 1u : 0u) << c.factor;
    }

    EXPECT_EQ (store.findSet ("k"), nullptr);
    store["k"].markers = {5};
    ASSERT_NE (store.findSet ("k"), nullptr);
    EXPECT_EQ (store.findSet ("k")->grid, 2);
}

TEST (SliceSet, StartsWithTheDefaults)
{
    const SliceSet set;
    EXPECT_EQ (set.start + set.end, 0);
    EXPECT_TRUE (set.markers.empty() && set.proposedMarkers.empty());
    EXPECT_EQ (set.bpm, 0.0);
    EXPECT_EQ (set.grid, 2);
    EXPECT_EQ (set.sens, 0.5f);
    EXPECT_EQ (set.mode, SliceSet::smartMode);
    EXPECT_FALSE (set.snapGrid);
    EXPECT_TRUE (set.snapZero);

    constexpr std::array beats{4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625};
    for (int g = 0; g < 7; ++g)
        EXPECT_EQ (SliceSet::gridBeats (g), beats[(size_t)g]);
}

TEST (SliceSet, BuildRegions)
{
    struct Case
    {
        int start, end, length;
        std::vector<int> markers;
        Regions regions;
    };
    const std::array cases{
        Case{0, 0, 1000, {10, 500, 990}, {{0, 500}, {500, 1000}}},
        Case{0, 0, 1000, {}, {{0, 1000}}},
        Case{0, 0, 1000, {100, 120, 200}, {{0, 100}, {100, 200}, {200, 1000}}},
        Case{0, 0, 1000, {31, 32, 968, 969}, {{0, 32}, {32, 968}, {968, 1000}}},
        Case{100, 400, 1000, {50, 200, 380}, {{100, 200}, {200, 400}}},
        Case{100, 5000, 1000, {500}, {{100, 500}, {500, 1000}}},
        Case{5000, 0, 1000, {500}, {{999, 1000}}},
        Case{0, 0, 0, {500}, {}},
        Case{600, 300, 1000, {500}, {}},
    };
    for (const auto& c : cases)
    {
        SliceSet set;
        set.start = c.start;
        set.end = c.end;
        set.markers = c.markers;
        EXPECT_EQ (set.buildRegions (c.length), c.regions) << c.start << " " << c.end << " " << c.length;
    }
}

TEST (SliceSet, EffectiveTempo)
{
    struct Case
    {
        double setBpm, detected;
        float factor;
        double expected;
    };
    constexpr std::array cases{
        Case{140.0, 100.0, 1.0f, 140.0}, Case{0.0, 100.0, 1.2f, 120.0}, Case{1.0, 90.0, 1.0f, 90.0},
        Case{0.0, 0.0, 1.0f, 120.0},     Case{0.0, 1.5, 0.5f, 120.0},   Case{-5.0, 0.0, 2.0f, 120.0},
    };
    for (const auto& c : cases)
    {
        auto asset = test::makeAsset (10);
        asset->bpm = c.detected;
        asset->tempoFactor = c.factor;
        SliceSet set;
        set.bpm = c.setBpm;
        EXPECT_NEAR (set.effectiveBpm (*asset), c.expected, 1e-4) << c.setBpm << " " << c.detected;
    }
}

// A 1000-frame sample.
TEST (SliceSet, MoveMarkerKeepsRoomToTheNeighbours)
{
    struct Case
    {
        int start, end;
        std::vector<int> markers;
        int index, position, result;
        std::vector<int> after;
    };
    const std::array cases{
        Case{0, 0, {100, 120}, 0, 500, 0, {88, 120}},   Case{90, 0, {100, 140}, 0, 500, 0, {100, 140}},
        Case{0, 0, {100, 500}, 1, 990, 1, {100, 968}},  Case{0, 800, {100, 500}, 1, 990, 1, {100, 768}},
        Case{0, 0, {100, 500}, 1, 0, 1, {100, 132}},    Case{0, 0, {100, 500}, 0, 300, 0, {300, 500}},
        Case{0, 0, {100, 500}, 2, 300, -1, {100, 500}}, Case{0, 0, {100, 500}, -1, 300, -1, {100, 500}},
    };
    for (const auto& c : cases)
    {
        SliceSet set;
        set.start = c.start;
        set.end = c.end;
        set.markers = c.markers;
        EXPECT_EQ (set.moveMarker (c.index, c.position, 1000), c.result) << c.index << " " << c.position;
        EXPECT_EQ (set.markers, c.after) << c.index << " " << c.position;
    }
}

TEST (SliceSet, NearestMarker)
{
    struct Case
    {
        int position, tolerance, index;
    };
    constexpr std::array cases{Case{110, 10, 0},  Case{116, 10, 1},  Case{130, 10, 1},
                               Case{131, 10, -1}, Case{200, 10, -1}, Case{90, 10, 0}};
    SliceSet set;
    set.markers = {100, 120};
    for (const auto& c : cases)
        EXPECT_EQ (set.nearestMarker (c.position, c.tolerance), c.index) << c.position;

    set.markers.clear();
    EXPECT_EQ (set.nearestMarker (0, 100), -1);
}

// 48 kHz, 120 BPM, one beat per step: the grid lies every 24000 frames from start 1000.
TEST (SliceSet, SnapsToTheGrid)
{
    struct Case
    {
        int position, snapped;
    };
    constexpr std::array cases{Case{25000, 25000}, Case{37000, 49000}, Case{36999, 25000},
                               Case{13000, 25000}, Case{0, 1000},      Case{1000, 1000}};
    const auto asset = test::makeAsset (200000);
    SliceSet set;
    set.bpm = 120.0;
    set.start = 1000;
    set.snapZero = false;
    set.snapGrid = true;
    for (const auto& c : cases)
        EXPECT_EQ (set.snapPosition (*asset, c.position), c.snapped) << c.position;

    set.snapGrid = false;
    EXPECT_EQ (set.snapPosition (*asset, 37000), 37000);
}

// A sine with a period of 1000 frames crossing zero upwards at 30, 1030 … and downwards at
// 530, 1530 …: a position moves onto the crossing within 1.5 ms (72 frames at 48 kHz).
juce::AudioBuffer<float> shiftedSine (int frames)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (float)std::sin (2.0 * juce::MathConstants<double>::pi * (i - 30) / 1000.0));
    return audio;
}

TEST (SliceSet, SnapsToZeroCrossings)
{
    const SampleAsset::Ptr asset = new SampleAsset (shiftedSine (100000), 48000.0, "sine", {});
    SliceSet set;
    set.snapGrid = true;
    set.bpm = 120.0;
    EXPECT_EQ (set.snapPosition (*asset, 24010), 24030);
    EXPECT_EQ (set.snapPosition (*asset, 30000), 24030); // grid first, then the crossing

    set.snapGrid = false;
    EXPECT_EQ (set.snapPosition (*asset, 1500), 1530);
    EXPECT_EQ (set.snapPosition (*asset, 1200), 1200); // no crossing within 72 frames
}

std::vector<int> gridFrom (int first, int step, int last)
{
    std::vector<int> positions;
    for (int p = first; p <= last; p += step)
        positions.push_back (p);
    return positions;
}

TEST (SliceSet, GridProposals)
{
    const SampleAsset::Ptr sine = new SampleAsset (shiftedSine (144000), 48000.0, "sine", {});
    SliceSet set;
    set.mode = SliceSet::gridMode;
    set.bpm = 120.0;
    set.snapZero = false;
    set.markers = {7};

    set.regenerateMarkers (*sine);
    EXPECT_EQ (set.proposedMarkers, gridFrom (24000, 24000, 120000));
    EXPECT_EQ (set.markers, std::vector<int>{7});

    set.snapZero = true;
    set.regenerateMarkers (*sine);
    EXPECT_EQ (set.proposedMarkers, gridFrom (24030, 24000, 120030));

    set.start = 1000;
    set.end = 100000;
    set.snapZero = false;
    set.regenerateMarkers (*sine);
    EXPECT_EQ (set.proposedMarkers, gridFrom (25000, 24000, 97000));

    set.acceptProposal();
    EXPECT_EQ (set.markers, gridFrom (25000, 24000, 97000));
    EXPECT_TRUE (set.proposedMarkers.empty());

    set.mode = 7;
    set.regenerateMarkers (*sine);
    EXPECT_TRUE (set.proposedMarkers.empty());
}

// A step of 20 frames (1/16 beat at 9000 BPM): proposals keep 32 frames apart and away from
// the range ends, so every other grid position stays.
TEST (SliceSet, ProposalsKeepTheirDistance)
{
    const auto asset = test::makeAsset (4000);
    SliceSet set;
    set.mode = SliceSet::gridMode;
    set.bpm = 9000.0;
    set.grid = 6;
    set.snapZero = false;
    set.regenerateMarkers (*asset);
    EXPECT_EQ (set.proposedMarkers, gridFrom (40, 40, 3960));
}

// 48 kHz, 3 s: loud hits at 25000, 77000 and 94000, and a quiet one (-39 dB) at 49500 that
// only sensitivities of about 0.3 and above find. The grid at 120 BPM lies every 24000 frames;
// a grid position reaches a transient within 2160 frames.
class SliceDetection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::AudioBuffer<float> audio (1, 144000);
        audio.clear();
        test::TestSignals::addHit (audio, 25000, rate, 0.9f, 0.006, 11u);
        test::TestSignals::addHit (audio, 49500, rate, 0.011f, 0.006, 22u);
        test::TestSignals::addHit (audio, 77000, rate, 0.9f, 0.006, 33u);
        test::TestSignals::addHit (audio, 94000, rate, 0.9f, 0.006, 44u);
        asset = new SampleAsset (audio, rate, "hits", {});
        asset->analyse();
        set.bpm = 120.0;
    }

    // A hit after silence is found on its first frame or the one before.
    static void expectNear (const std::vector<int>& found, const std::vector<int>& truth)
    {
        ASSERT_EQ (found.size(), truth.size());
        for (size_t i = 0; i < truth.size(); ++i)
        {
            EXPECT_GE (found[i], truth[i] - 1) << i;
            EXPECT_LE (found[i], truth[i]) << i;
        }
    }

    static constexpr double rate = 48000.0;
    SampleAsset::Ptr asset;
    SliceSet set;
};

TEST_F (SliceDetection, TransientProposals)
{
    set.mode = SliceSet::transientMode;
    set.sens = 1.0f;
    set.regenerateMarkers (*asset);
    expectNear (set.proposedMarkers, {25000, 49500, 77000, 94000});

    set.start = 30000;
    set.end = 90000;
    set.regenerateMarkers (*asset);
    expectNear (set.proposedMarkers, {49500, 77000});

    set.start = 0;
    set.end = 0;
    set.sens = 0.1f; // the quiet hit is below this sensitivity
    set.regenerateMarkers (*asset);
    expectNear (set.proposedMarkers, {25000, 77000, 94000});
}

// Grid 24000 → 25000 and 96000 → 94000; 48000 reaches the quiet hit only because SMART
// detects with a sensitivity of at least 0.35; 72000 and 120000 have no hit in reach.
TEST_F (SliceDetection, SmartProposals)
{
    set.mode = SliceSet::smartMode;
    set.sens = 0.1f;
    set.snapZero = true; // SMART does not move grid positions onto zero crossings
    set.regenerateMarkers (*asset);

    const auto& p = set.proposedMarkers;
    ASSERT_EQ (p.size(), 5u);
    expectNear ({p[0], p[1], p[3]}, {25000, 49500, 94000});
    EXPECT_EQ (p[2], 72000);
    EXPECT_EQ (p[4], 120000);
}

// A search that is cancelled leaves the proposal it would have replaced and says so; one that
// is never cancelled gives the same proposal as a search without a hook. A search of two
// minutes of sound asks its hook many times on the way, and a hook that says stop at the first
// question is asked only a few times more: the search stops early rather than running to its end.
TEST_F (SliceDetection, ACancelledSearchLeavesTheProposalAndStopsEarly)
{
    const auto longAsset = []
    {
        juce::AudioBuffer<float> audio (1, 120 * 8000);
        audio.clear();
        for (int at = 4000; at < audio.getNumSamples(); at += 8000)
            test::TestSignals::addHit (audio, at, 8000.0, 0.9f, 0.006, (unsigned)at);
        SampleAsset::Ptr a = new SampleAsset (audio, 8000.0, "long hits", {});
        a->analyse();
        return a;
    }();

    for (const int mode : {(int)SliceSet::transientMode, (int)SliceSet::smartMode})
    {
        SCOPED_TRACE (mode);
        for (const auto* sample : {asset.get(), longAsset.get()})
        {
            set.mode = mode;
            set.sens = 1.0f;
            SliceSet plain = set;
            plain.regenerateMarkers (*sample);

            SliceSet cancelled = set;
            cancelled.proposedMarkers = {123, 456};
            int asked = 0;
            EXPECT_FALSE (cancelled.regenerateMarkers (*sample, [&] { return ++asked > 0; }));
            EXPECT_EQ (cancelled.proposedMarkers, (std::vector<int>{123, 456}));
            EXPECT_LE (asked, 3);

            SliceSet kept = set;
            int questions = 0;
            EXPECT_TRUE (kept.regenerateMarkers (*sample, [&] { return ++questions < 0; }));
            EXPECT_EQ (kept.proposedMarkers, plain.proposedMarkers);
            if (sample == longAsset.get())
            {
                EXPECT_GT (questions, asked + 3);
            }
        }
    }
}

} // namespace
} // namespace tsr
