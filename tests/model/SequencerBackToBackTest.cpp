#include "SequencerDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tsr::test
{
namespace
{
// One pad plays one-step notes, each ending exactly where the next begins, as a recorded take
// writes them by default:
//
//   pad 7   |xxxxxxxxxxxxxxxx|xxxxxxxxxxxxxxxx|   sixteenths of 240 ticks, the bar played twice
//
// Every note must end with its own note-off, sent at the frame where the next note starts and
// before that note's note-on, whatever the block size: a pad that holds a voice per note would
// otherwise pile them up until the last note's off.
constexpr int pad = 7;
constexpr int stepTicks = 240;
constexpr int notesPerBar = 16;
constexpr int passes = 2;

struct Clock
{
    double sampleRate;
    double tempo;
};

// At 120 BPM and 48 kHz a tick is 25 samples; at 117 BPM and 44.1 kHz it is 23.56, so the
// junctions fall between samples.
constexpr std::array clocks{Clock{48000.0, 120.0}, Clock{44100.0, 117.0}};
constexpr std::array blockSizes{3, 7, 64, 512, 1000, 4096, 6000};

struct SequencerBackToBackTest : testing::Test
{
    std::unique_ptr<SequencerModel> model;
    std::unique_ptr<SequencerDriver> driver;

    void start (const Clock& clock)
    {
        model = std::make_unique<SequencerModel>();
        for (int i = 0; i < notesPerBar; ++i)
            model->currentPattern()->addEvent (pad, {i * stepTicks, stepTicks, 100, false});

        driver = std::make_unique<SequencerDriver> (*model);
        driver->sampleRate = clock.sampleRate;
        driver->tempo = clock.tempo;
    }

    // The sample on which a tick of the played passes falls.
    std::int64_t sampleOfTick (std::int64_t tick) const
    {
        return static_cast<std::int64_t> (static_cast<double> (tick) / 960.0 / driver->beatsPerFrame() + 1e-6);
    }
};

TEST_F (SequencerBackToBackTest, EveryNoteEndsWhereTheNextBegins)
{
    constexpr auto notes = notesPerBar * passes;

    for (const auto& clock : clocks)
    {
        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (testing::Message() << clock.tempo << " BPM, block size " << blockSize);
            start (clock);

            // The second pass's last note ends where the transport stops.
            driver->playUntil (sampleOfTick (std::int64_t{notes} * stepTicks), blockSize);
            driver->stop();

            const auto ons = driver->noteOns();
            const auto offs = driver->noteOffs();
            ASSERT_EQ (ons.size(), static_cast<std::size_t> (notes));
            ASSERT_EQ (offs.size(), static_cast<std::size_t> (notes));

            for (int i = 0; i < notes; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                EXPECT_EQ (ons[k].sample, sampleOfTick (std::int64_t{i} * stepTicks)) << "note " << i;
                EXPECT_EQ (offs[k].sample, sampleOfTick (std::int64_t{i + 1} * stepTicks)) << "note " << i;
            }

            // In the order the engine receives them, each junction is an off, then an on.
            const auto& hits = driver->hits;
            for (std::size_t i = 1; i < hits.size(); ++i)
                EXPECT_NE (hits[i - 1].on, hits[i].on) << "event " << i << " at " << hits[i].sample;
            ASSERT_FALSE (hits.empty());
            EXPECT_TRUE (hits.front().on);
            EXPECT_EQ (model->numSounding(), 0);
        }
    }
}

// A note that still sounds when the pad plays again is taken over without an off: only an end
// at or before the new note's frame is sent.
TEST_F (SequencerBackToBackTest, OverlappingNotesAreTakenOver)
{
    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (testing::Message() << "block size " << blockSize);
        start (clocks[0]);
        model->currentPattern()->clearLane (pad);
        model->currentPattern()->addEvent (pad, {0, stepTicks + 1, 100, false});
        model->currentPattern()->addEvent (pad, {stepTicks, stepTicks, 100, false});

        driver->playUntil (sampleOfTick (3 * stepTicks), blockSize);

        ASSERT_EQ (driver->noteOns().size(), 2u);
        const auto offs = driver->noteOffs();
        ASSERT_EQ (offs.size(), 1u);
        EXPECT_EQ (offs[0].sample, sampleOfTick (2 * stepTicks));
    }
}

} // namespace
} // namespace tsr::test
