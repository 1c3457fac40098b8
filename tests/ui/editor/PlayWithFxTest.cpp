// PLAY WITH FX plays the FX target's pad once and ends it after its region's length; a second
// press stops the first note at once, and only the second press's note-off is ever sent.
#include "EditorTestSupport.h"
#include "EngineCommandLog.h"

#include <array>

namespace
{
using tsr::EngineCommand;
using tsr::test::SentCommand;
using tsr::test::takeSentCommands;

// These tests compare the commands sent to the engine, not its sound. Time passes for the editor's
// delayed note-offs when machine.advance moves the fake clock, so no test really waits.
class PlayWithFxTest : public tsr::test::EditorFixture
{
protected:
    /** A silent sample of frames at rate on pad, whole region. */
    void loadPad (int pad, int frames, double rate)
    {
        // Silence is enough, since only the length counts: frames divided by rate gives the note's
        // duration.
        juce::AudioBuffer<float> audio (1, frames);
        audio.clear();
        processor->padTable.setPadSample (pad, new tsr::SampleAsset (audio, rate, "quiet", {}), 0, frames);
    }
    // Taking the commands also empties the log, so each comparison sees only what was sent since
    // the last one. A bare call throws away what came before.
    std::vector<SentCommand> sent() { return takeSentCommands (processor->samplerEngine); }
};

TEST_F (PlayWithFxTest, TwicePressedStopsTheFirstNoteAndOnlyTheSecondEnds)
{
    loadPad (2, 44100, 44100.0); // one second
    processor->padTable.setSelectedPad (2);
    auto& e = open();
    sent();

    e.playWithFx();
    EXPECT_EQ (sent(),
               (std::vector<SentCommand>{{EngineCommand::auditionStop, 0}, {EngineCommand::noteOn, 2}}));
    // The first note would end at 1000 ms. The second starts at 400 and ends at 1400, so the
    // checks below fall at 1100 and 1500.
    machine.advance (400.0);
    e.playWithFx();
    // The old note is ended and its pad released before the new note-on; in the other order the
    // release would hit the new note.
    EXPECT_EQ (sent(), (std::vector<SentCommand>{{EngineCommand::auditionStop, 0},
                                                 {EngineCommand::noteOff, 2},
                                                 {EngineCommand::releasePad, 2},
                                                 {EngineCommand::noteOn, 2}}));
    machine.advance (700.0); // past the first note's end, before the second's
    EXPECT_TRUE (sent().empty()) << "the first note's note-off never comes";
    machine.advance (400.0);
    EXPECT_EQ (sent(), (std::vector<SentCommand>{{EngineCommand::noteOff, 2}}));
    machine.advance (5000.0);
    EXPECT_TRUE (sent().empty());
}

TEST_F (PlayWithFxTest, NoteLastsTheRegionHeldWithinFiftyMillisecondsAndThirtySeconds)
{
    // Ten frames last about 0.23 ms and are raised to 50, five minutes are cut to 30000 ms, and
    // 24000 frames at 48000 Hz lie between the limits and keep their 500 ms.
    struct Case
    {
        int frames;
        double rate;
        double ms;
    };
    constexpr std::array<Case, 3> cases{
        {{10, 44100.0, 50.0}, {5 * 60 * 44100, 44100.0, 30000.0}, {24000, 48000.0, 500.0}}};
    processor->padTable.setSelectedPad (0);
    auto& e = open();
    for (const auto& c : cases)
    {
        loadPad (0, c.frames, c.rate);
        e.playWithFx();
        sent();
        // Stopping 1 ms short and then adding it pins the note-off to the exact moment.
        machine.advance (c.ms - 1.0);
        EXPECT_TRUE (sent().empty()) << c.frames;
        machine.advance (1.0);
        EXPECT_EQ (sent(), (std::vector<SentCommand>{{EngineCommand::noteOff, 0}})) << c.frames;
    }
}

TEST_F (PlayWithFxTest, StopEndsTheNoteAndCancelsItsNoteOff)
{
    loadPad (1, 44100, 44100.0);
    processor->padTable.setSelectedPad (1);
    auto& e = open();
    e.playWithFx();
    sent();
    e.stopAudition();
    EXPECT_EQ (sent(), (std::vector<SentCommand>{{EngineCommand::auditionStop, 0},
                                                 {EngineCommand::noteOff, 1},
                                                 {EngineCommand::releasePad, 1}}));
    machine.advance (2000.0);
    EXPECT_TRUE (sent().empty());
    // The first stop also forgot the note, so a second one sends no further note-off.
    e.stopAudition();
    EXPECT_EQ (sent(), (std::vector<SentCommand>{{EngineCommand::auditionStop, 0}})) << "nothing left to end";
}

TEST_F (PlayWithFxTest, EmptyPadOnlyWarns)
{
    processor->padTable.setSelectedPad (5);
    auto& e = open();
    sent();
    e.playWithFx();
    // The audition is stopped before the pad is looked at, so even an empty pad sends this one
    // command, but no note-on.
    EXPECT_EQ (sent(), (std::vector<SentCommand>{{EngineCommand::auditionStop, 0}}));
    EXPECT_EQ (processor->getStatus().text, "A06 is empty.");
    EXPECT_EQ (processor->getStatus().level, 1);
}

TEST_F (PlayWithFxTest, ANoteOffDueAfterTheEditorClosedIsNeverSent)
{
    loadPad (0, 44100, 44100.0);
    processor->padTable.setSelectedPad (0);
    open().playWithFx();
    // The fake machine outlives the editor and its clock runs on, so a note-off still pending
    // could fire. The log is emptied after the reset because closing may send commands of its own.
    editor.reset();
    sent();
    machine.advance (2000.0);
    EXPECT_TRUE (sent().empty());
}

} // namespace
