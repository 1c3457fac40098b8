#include "SequencerDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

namespace tsr::test
{
namespace
{
struct PatternNote
{
    int pad;
    int tick;
    int length;
};

// One 4/4 bar at 120 BPM and 48 kHz, where one tick is exactly 25 samples:
//
//   pad 0    |X...X...X...X...|  quarters a full beat long: each ends where the next begins
//   pad 5    |.x............x-|--  the late note rings over the loop end into the next pass
//   pad 9    one-tick note at tick 100 (on and off 25 samples apart)
//   pad 64   a long note at tick 1000 cut short by the next one at tick 2000
//   pad 415  the last tick of the bar
constexpr std::array patternNotes{
    PatternNote{0, 0, 960},      PatternNote{0, 960, 960},    PatternNote{0, 1920, 960},
    PatternNote{0, 2880, 960},   PatternNote{5, 240, 2000},   PatternNote{5, 3600, 960},
    PatternNote{9, 100, 1},      PatternNote{64, 1000, 3000}, PatternNote{64, 2000, 240},
    PatternNote{415, 3839, 100},
};

constexpr int barTicks = 3840;
constexpr std::int64_t samplesPerTick = 25;
constexpr std::int64_t playedSamples = 10 * 960 * samplesPerTick; // two and a half passes

using Hits = std::vector<SequencerDriver::Hit>;

// The expected events from the pattern alone: every note starts on its tick; it ends after
// its length unless the pad's next note starts before that (the new note takes over without
// a note-off); what still sounds when the transport stops ends there.
std::pair<Hits, Hits> expectedHits()
{
    std::map<int, std::vector<std::pair<std::int64_t, std::int64_t>>> perPad;

    for (std::int64_t pass = 0; pass < 3; ++pass)
        for (const auto& n : patternNotes)
            if (const auto on = (pass * barTicks + n.tick) * samplesPerTick; on < playedSamples)
                perPad[n.pad].push_back ({on, on + n.length * samplesPerTick});

    Hits ons, offs;

    for (auto& [pad, notes] : perPad)
    {
        std::sort (notes.begin(), notes.end());

        for (std::size_t i = 0; i < notes.size(); ++i)
        {
            const auto [on, off] = notes[i];
            ons.push_back ({on, pad, 1.0f, true});

            if (i + 1 < notes.size() && off > notes[i + 1].first)
                continue;

            offs.push_back ({std::min (off, playedSamples), pad, 0.0f, false});
        }
    }

    const auto order = [] (const auto& a, const auto& b)
    { return std::tie (a.sample, a.pad) < std::tie (b.sample, b.pad); };
    std::sort (ons.begin(), ons.end(), order);
    std::sort (offs.begin(), offs.end(), order);
    return {ons, offs};
}

struct SequencerBlockSizeTest : testing::Test
{
    std::unique_ptr<SequencerModel> model = std::make_unique<SequencerModel>();

    void SetUp() override
    {
        for (const auto& n : patternNotes)
            model->currentPattern()->addEvent (n.pad, {n.tick, n.length, 127, false});
    }
};

TEST_F (SequencerBlockSizeTest, EveryBlockSizePlaysTheSameSamplePositions)
{
    const auto [wantOns, wantOffs] = expectedHits();

    for (const auto blockSize : {32, 64, 512, 4096, 1000})
    {
        SCOPED_TRACE (testing::Message() << "block size " << blockSize);
        model = std::make_unique<SequencerModel>();
        SetUp();
        SequencerDriver driver{*model};

        driver.playUntil (playedSamples, blockSize);
        driver.stop();

        const auto ons = driver.noteOns();
        const auto offs = driver.noteOffs();
        ASSERT_EQ (ons.size(), wantOns.size());
        ASSERT_EQ (offs.size(), wantOffs.size());

        for (std::size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_EQ (ons[i].sample, wantOns[i].sample) << "note-on of pad " << wantOns[i].pad;
            EXPECT_EQ (ons[i].pad, wantOns[i].pad);
            EXPECT_EQ (ons[i].velocity, 1.0f);
        }

        for (std::size_t i = 0; i < offs.size(); ++i)
        {
            EXPECT_EQ (offs[i].sample, wantOffs[i].sample) << "note-off of pad " << wantOffs[i].pad;
            EXPECT_EQ (offs[i].pad, wantOffs[i].pad);
            EXPECT_EQ (offs[i].velocity, 0.0f);
        }

        EXPECT_EQ (model->numSounding(), 0);
        EXPECT_EQ (model->loopPosition.load(), -1.0);
    }
}

// Swing 75 % at 1/16 moves the second 16th of a beat from 0.25 to 0.375 beats.
TEST_F (SequencerBlockSizeTest, SwingMovesThePlayedSample)
{
    for (const auto blockSize : {32, 4096})
    {
        model = std::make_unique<SequencerModel>();
        model->currentPattern()->addEvent (3, {240, 60, 100, false});
        model->swing = 75.0f;
        SequencerDriver driver{*model};

        driver.playBeats (1.0, blockSize);

        const auto ons = driver.noteOns();
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].sample, 9000) << "block size " << blockSize;
        ASSERT_EQ (driver.noteOffs().size(), 1u);
        EXPECT_EQ (driver.noteOffs()[0].sample, 9000 + 60 * samplesPerTick);
    }
}
} // namespace
} // namespace tsr::test
