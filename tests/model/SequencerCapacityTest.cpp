#include "SequencerDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace tsr::test
{
namespace
{
// Every lane full (512 notes, one per 16th of 32 bars): each step brings 416 note-ons at once,
// more than the 256 sounding notes the model tracks, and ends 416 notes. The audio-thread
// guard around every call fails the test on any allocation, lock or blocking call.
TEST (SequencerCapacity, FullPatternPlaysWithinTheFixedListsWithoutAllocating)
{
    auto model = std::make_unique<SequencerModel>();
    auto& pattern = *model->currentPattern();
    pattern.bars = 32;

    for (int lane = 0; lane < numPatternLanes; ++lane)
        for (int i = 0; i < patternLaneSlots; ++i)
            ASSERT_EQ (pattern.addEvent (lane, {i * 240, 120, 100, false}), i);

    model->swing = 62.0f;
    model->humaniseTime = 1.0f;
    model->humaniseVelocity = 1.0f;
    SequencerDriver driver{*model};

    for (const auto blockSize : {32, 4096})
    {
        const auto before = driver.hits.size();
        driver.playBeats (2.0, blockSize);

        std::size_t ons = 0;
        for (auto i = before; i < driver.hits.size(); ++i)
        {
            const auto& hit = driver.hits[i];
            ASSERT_GE (hit.pad, 0);
            ASSERT_LT (hit.pad, numPatternLanes);
            if (hit.on)
            {
                ++ons;
                ASSERT_GE (hit.velocity, 1.0f / 127.0f);
                ASSERT_LE (hit.velocity, 1.0f);
            }
        }

        EXPECT_GE (ons, 7u * numPatternLanes) << "block size " << blockSize;
        EXPECT_LE (model->numSounding(), SequencerModel::maxSounding);
    }

    driver.stop();
    EXPECT_EQ (model->numSounding(), 0);
}
} // namespace
} // namespace tsr::test
