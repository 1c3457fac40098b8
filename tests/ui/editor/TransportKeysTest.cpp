// The transport and tempo keys of the performance strip act on the engine and the sequencer
// model, and every lamp and toggle answers what the engine holds, not what a key remembers.
#include "EditorTestSupport.h"
#include "EngineCommandLog.h"

#include <array>

namespace
{
using tsr::EngineCommand;
using tsr::test::SentCommand;
using tsr::test::takeSentCommands;
using TransportKeysTest = tsr::test::EditorFixture;

TEST_F (TransportKeysTest, RecAndOverdubExcludeEachOtherAndRecClearsTheTakeMask)
{
    auto& e = open();
    auto& sequencer = processor->sequencerModel;
    // Leftover bits in two separate words, so the loop below shows that REC zeroes the whole mask
    // and not just its first word.
    sequencer.lanesCleared[0].store (0xffu);
    sequencer.lanesCleared[6].store (1u);

    // Calling onClick directly runs the handler at once and, unlike a real click, changes no
    // toggle state of the button first. The handler therefore has to work from the model's flags
    // alone.
    e.getOverdubKey().onClick();
    EXPECT_TRUE (sequencer.overdubMode.load());
    e.getRecKey().onClick();
    EXPECT_TRUE (sequencer.recordMode.load());
    EXPECT_FALSE (sequencer.overdubMode.load()) << "REC clears OVERDUB";
    for (const auto& word : sequencer.lanesCleared)
        EXPECT_EQ (word.load(), 0u);
    // The hint appears because the sequencer stands still; the next test shows that REC leaves the
    // status alone during playback.
    EXPECT_EQ (
        processor->getStatus().text,
        "REC: hit a pad to start recording - the pattern grows as long as you play. STOP ends the take.");

    e.getOverdubKey().onClick();
    EXPECT_FALSE (sequencer.recordMode.load()) << "OVERDUB clears REC";
    EXPECT_TRUE (sequencer.overdubMode.load());

    // The key reads the flag at the press: armed elsewhere, a press disarms.
    sequencer.overdubMode.store (false);
    // The last key pressed was OVERDUB, so a key that kept its own state would arm here. The
    // handler finds recordMode set and clears it.
    sequencer.recordMode.store (true);
    e.getRecKey().onClick();
    EXPECT_FALSE (sequencer.recordMode.load());
}

TEST_F (TransportKeysTest, RecWhilePlayingSaysNothing)
{
    auto& e = open();
    // A marker text: if REC wrote any status of its own, this would be gone at the end.
    processor->setStatus ("before", 0);
    processor->samplerEngine.playing.store (true);
    e.getRecKey().onClick();
    EXPECT_TRUE (processor->sequencerModel.recordMode.load());
    EXPECT_EQ (processor->getStatus().text, "before");
    processor->samplerEngine.playing.store (false);
}

TEST_F (TransportKeysTest, StopWhileStoppedSilencesThenStopsWhilePlayingOnlyStops)
{
    auto& e = open();
    // Taking the commands also empties the log, so whatever opening the editor has sent cannot mix
    // with what the STOP key sends. For the same reason each round of the loop sees only its own
    // commands.
    takeSentCommands (processor->samplerEngine);
    struct Case
    {
        bool playing;
        std::vector<SentCommand> sent;
    };
    // The lists are compared in order: while stopped, panic has to be sent before sequencerStop.
    // While playing, panic must be absent altogether.
    const std::array<Case, 2> cases{{{false, {{EngineCommand::panic, 0}, {EngineCommand::sequencerStop, 0}}},
                                     {true, {{EngineCommand::sequencerStop, 0}}}}};
    for (const auto& c : cases)
    {
        processor->samplerEngine.playing.store (c.playing);
        // Both flags are armed afresh in each round, since the STOP of the round before has
        // cleared them.
        processor->sequencerModel.recordMode.store (true);
        processor->sequencerModel.overdubMode.store (true);
        e.getStopKey().onClick();
        EXPECT_EQ (takeSentCommands (processor->samplerEngine), c.sent) << c.playing;
        EXPECT_FALSE (processor->sequencerModel.recordMode.load());
        EXPECT_FALSE (processor->sequencerModel.overdubMode.load());
    }
    processor->samplerEngine.playing.store (false);
}

TEST_F (TransportKeysTest, PlayAndFromStartSendTheirCommands)
{
    auto& e = open();
    takeSentCommands (processor->samplerEngine);
    e.getPlayKey().onClick();
    e.getFromStartKey().onClick();
    // The order counts here too: one command for each key, in the order of the presses.
    const std::vector<SentCommand> expected{{EngineCommand::sequencerPlay, 0},
                                            {EngineCommand::playFromStart, 0}};
    EXPECT_EQ (takeSentCommands (processor->samplerEngine), expected);
}

TEST_F (TransportKeysTest, ClickTogglesTheMetronomeTheEngineHolds)
{
    auto& e = open();
    auto& metronome = processor->samplerEngine.metronome;
    e.getClickKey().onClick();
    EXPECT_TRUE (metronome.load());
    EXPECT_TRUE (e.getClickKey().isLedLit());
    // No tick follows, so the lamp has to ask the engine at the moment it is read. The press after
    // it switches the metronome on again, as it flips the engine's value and not the one left by
    // the first press.
    metronome.store (false); // switched off elsewhere (a restored project)
    EXPECT_FALSE (e.getClickKey().isLedLit());
    e.getClickKey().onClick();
    EXPECT_TRUE (metronome.load());
}

TEST_F (TransportKeysTest, TapTempoOnTheInjectedClock)
{
    auto& e = open();
    auto& bpm = processor->samplerEngine.internalBpm;
    // 99 is a tempo that none of the taps below can give, so an unwanted write would show.
    bpm.store (99.0);
    e.getTapTempoKey().onClick();
    EXPECT_EQ (bpm.load(), 99.0) << "one tap is no tempo";
    e.getTapTempoKey().onClick();
    EXPECT_EQ (bpm.load(), 99.0) << "a second tap at the same instant is ignored";
    // The interval runs from the first tap: 60000 / 500 = 120. Had the ignored tap counted as
    // well, the mean of 0 and 500 ms would have given 240.
    machine.advance (500.0);
    e.getTapTempoKey().onClick();
    EXPECT_DOUBLE_EQ (bpm.load(), 120.0);
    // Averaged with the 500 ms before it, this pause would give 60000 / 1750, about 34.3. Instead
    // the tap opens a new series, and a single tap leaves the tempo as it is.
    machine.advance (3000.0);
    e.getTapTempoKey().onClick();
    EXPECT_DOUBLE_EQ (bpm.load(), 120.0) << "after a pause a new series starts";
}

TEST_F (TransportKeysTest, TempoFieldShowsTheEngineTempoAndSetsTheInternalOne)
{
    auto& e = open();
    auto& engine = processor->samplerEngine;
    auto& field = e.getTempoField();
    // The field reads currentBpm but writes internalBpm. The two differ on purpose here, so a
    // mix-up of them would show in the values below.
    engine.currentBpm.store (98.5);
    engine.hostPlaying.store (true);
    EXPECT_EQ (field.display(), "98.50 HOST");
    engine.hostPlaying.store (false);
    EXPECT_EQ (field.display(), "98.50");

    EXPECT_TRUE (field.onTextEntered ("140 bpm"));
    EXPECT_DOUBLE_EQ (engine.internalBpm.load(), 140.0);
    // 20 lies under the lower limit of 30. The handler returns false and the 140 entered before
    // stays, with no clamping to 30.
    EXPECT_FALSE (field.onTextEntered ("20"));
    EXPECT_DOUBLE_EQ (engine.internalBpm.load(), 140.0);
    // A coarse step is 1 BPM and a fine one 0.01, both counted from the internal tempo and not
    // from the 98.50 on display: 140 + 1 = 141, then 141 - 0.01 = 140.99.
    field.onNudge (1, false);
    EXPECT_DOUBLE_EQ (engine.internalBpm.load(), 141.0);
    field.onNudge (-1, true);
    EXPECT_NEAR (engine.internalBpm.load(), 140.99, 1.0e-9);
}

} // namespace
