/*
 * Checks the sequencer model's pattern and grid state by direct calls, without playing a block.
 * Patterns are reached through getPattern, which creates them, or publishedPattern, which shows
 * whether one exists yet; current and pending then say which pattern plays and which is queued.
 * Each test gets a fresh fixture and so a fresh model, which lets it change bars, division or
 * patterns without affecting the others.
 */
#include "engine/model/SequencerModel.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tsr
{
namespace
{
struct SequencerModelTest : testing::Test
{
    std::unique_ptr<SequencerModel> model = std::make_unique<SequencerModel>();
};

TEST_F (SequencerModelTest, NewModelHasOneEmptyOneBarPattern)
{
    ASSERT_NE (model->publishedPattern (0), nullptr);
    for (int i = 1; i < SequencerModel::numPatterns; ++i)
        EXPECT_EQ (model->publishedPattern (i), nullptr);

    EXPECT_EQ (model->current.load(), 0);
    EXPECT_EQ (model->pending.load(), -1);
    EXPECT_EQ (model->loopPosition.load(), -1.0);
    EXPECT_EQ (model->currentPattern()->bars.load(), 1);
    EXPECT_FALSE (model->currentPattern()->hasEvents());
    EXPECT_EQ (model->patternLengthTicks (4.0), 3840);
    // A bar length of zero or less falls back to four beats, 4 * 960 = 3840 ticks.
    EXPECT_EQ (model->patternLengthTicks (0.0), 3840);
    EXPECT_EQ (model->patternLengthTicks (-3.0), 3840);
    EXPECT_EQ (model->patternLengthTicks (3.0), 2880);
}

TEST_F (SequencerModelTest, PatternLengthStopsAtTheLargestStartTick)
{
    model->currentPattern()->bars = 999;
    // 999 bars of 16 beats would be 15,344,640 ticks, so the length is capped; in 4/4 the same
    // bars give 3,836,160 and stay below the cap.
    EXPECT_EQ (model->patternLengthTicks (16.0), 4194303);
    EXPECT_EQ (model->patternLengthTicks (4.0), 999 * 3840);
}

TEST_F (SequencerModelTest, PatternsAreCreatedOnFirstUseAndIndicesClamped)
{
    auto& seven = model->getPattern (7);
    EXPECT_EQ (model->publishedPattern (7), &seven);
    EXPECT_EQ (&model->getPattern (7), &seven);
    EXPECT_EQ (&model->getPattern (-3), model->publishedPattern (0));

    const auto* last = &model->getPattern (99);
    EXPECT_EQ (last, model->publishedPattern (15));
}

TEST_F (SequencerModelTest, SelectingPlaysAtOnceOrQueuesForTheNextBar)
{
    // Queuing creates pattern 3 straight away, while pattern 0 stays current.
    model->selectPattern (3, false);
    EXPECT_EQ (model->pending.load(), 3);
    EXPECT_EQ (model->current.load(), 0);
    EXPECT_NE (model->publishedPattern (3), nullptr);

    model->selectPattern (0, false);
    EXPECT_EQ (model->pending.load(), -1) << "queuing the current pattern cancels the switch";

    model->selectPattern (20, true);
    EXPECT_EQ (model->current.load(), 15);
    EXPECT_EQ (model->pending.load(), -1);
    EXPECT_NE (model->publishedPattern (15), nullptr);
}

TEST_F (SequencerModelTest, ClearingAllPatternsReturnsThePendingOne)
{
    auto& five = model->getPattern (5);
    five.addEvent (10, {0, 240, 100, false});
    five.bars = 8;
    model->getPattern (0).addEvent (415, {960, 240, 100, false});
    model->selectPattern (5, true);
    model->selectPattern (3, false);

    // The result is the queued index 3, not the current 5, and has to be returned because the call
    // resets pending to -1.
    EXPECT_EQ (model->clearAllPatterns(), 3);
    EXPECT_EQ (model->current.load(), 0);
    EXPECT_EQ (model->pending.load(), -1);

    for (const auto index : {0, 3, 5})
    {
        EXPECT_FALSE (model->publishedPattern (index)->hasEvents()) << index;
        EXPECT_EQ (model->publishedPattern (index)->bars.load(), 1) << index;
    }
}

TEST_F (SequencerModelTest, PositionInLoopWrapsBothWays)
{
    EXPECT_DOUBLE_EQ (model->positionInLoop (9.5), 1.5);
    // A plain fmod would leave -0.5 negative; the wrap adds the four-beat loop to give 3.5.
    EXPECT_DOUBLE_EQ (model->positionInLoop (-0.5), 3.5);
    EXPECT_DOUBLE_EQ (model->positionInLoop (4.0), 0.0);
}

TEST_F (SequencerModelTest, StepLengthFollowsTheClampedDivision)
{
    // Ticks per step at 960 to the beat; the last two rows are out of range and clamp to divisions
    // 5 and 0.
    constexpr std::array<std::pair<int, int>, 8> divisionTicks{
        {{0, 480}, {1, 320}, {2, 240}, {3, 160}, {4, 120}, {5, 60}, {9, 60}, {-1, 480}}};

    EXPECT_EQ (model->ticksPerStep(), 240);

    for (const auto& [division, ticks] : divisionTicks)
    {
        model->division = division;
        EXPECT_EQ (model->ticksPerStep(), ticks) << "division " << division;
    }
}
} // namespace
} // namespace tsr
