#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

using CommandQueue = EngineFixture;

TEST (EngineCommandRecord, IsFortyEightBytes)
{
    EXPECT_EQ (sizeof (EngineCommand), 48u);
    const EngineCommand c;
    EXPECT_EQ (c.kind, 0);
    EXPECT_EQ (c.velocity, 1.0f);
    EXPECT_EQ (c.bpm, 120.0);
    EXPECT_EQ (c.asset, nullptr);
}

// The audio thread is stopped while the message thread pushes 600 playhead queries with
// request ids 0 … 599. Only 511 fit; each block then applies the next 128 in order, and of
// each block's 128 answers the 64-slot reply queue keeps the first 63.
TEST_F (CommandQueue, HoldsFiveHundredElevenAndAppliesOneHundredTwentyEightPerBlockInOrder)
{
    int accepted = 0;
    for (int id = 0; id < 600; ++id)
    {
        const bool ok = push (EngineCommand::playheadQuery, id);
        EXPECT_EQ (ok, id < 511) << "push " << id;
        accepted += ok ? 1 : 0;
    }
    EXPECT_EQ (accepted, 511);

    constexpr std::array<int, 4> waitingAfterBlock{383, 255, 127, 0};
    for (int b = 0; b < 4; ++b)
    {
        block();
        EXPECT_EQ (engine.numCommandsWaiting(), waitingAfterBlock[(size_t)b]);

        const int firstId = b * 128;
        const int applied = std::min (128, 511 - firstId);
        PlayheadReply reply;
        int n = 0;
        while (engine.popReply (reply))
        {
            EXPECT_EQ (reply.requestId, firstId + n) << "block " << b;
            EXPECT_EQ (reply.frame, -1.0f) << "no audition sounds";
            ++n;
        }
        EXPECT_EQ (n, std::min (63, applied));
    }
}

TEST_F (CommandQueue, SeventyQueriesBeforeTheEditorReadsLeaveSixtyThreeReplies)
{
    for (int id = 0; id < 70; ++id)
        ASSERT_TRUE (push (EngineCommand::playheadQuery, id));
    block();

    PlayheadReply reply;
    int n = 0;
    while (engine.popReply (reply))
        EXPECT_EQ (reply.requestId, n++);
    EXPECT_EQ (n, 63);
}

// A keyboard note carries note id 1001; a note-off from the pointer (id 1000) misses it and
// only a keyboard note-off releases it.
TEST_F (CommandQueue, KeyboardNoteIsReleasedOnlyByAKeyboardNoteOff)
{
    load (0, sineAsset (48000));
    setParam (0, "playmode", 1.0f); // GATE

    push (EngineCommand::noteOn, 0, 1.0f, EngineCommand::keyboardSource);
    block();
    const int v = newestVoice();
    ASSERT_GE (v, 0);
    EXPECT_EQ (engine.padVoice (v).noteId, EngineEvent::keyboardNoteId);

    push (EngineCommand::noteOff, 0, 0.0f, 0);
    block();
    EXPECT_TRUE (engine.padVoice (v).held);

    push (EngineCommand::noteOff, 0, 0.0f, EngineCommand::keyboardSource);
    block();
    EXPECT_FALSE (engine.padVoice (v).held);
}

// A command pushed between blocks acts at frame 0 of the next one: the voice sounds from
// the block's first frames.
TEST_F (CommandQueue, NoteOnActsAtFrameZeroOfTheNextBlock)
{
    load (0, sineAsset (48000, 1000.0));
    push (EngineCommand::noteOn, 0);
    block();
    float early = 0.0f;
    for (int i = 0; i < 64; ++i)
        early = std::max (early, std::abs (left[(size_t)i]));
    EXPECT_GT (early, 0.01f);
}

TEST_F (CommandQueue, TransportCommands)
{
    push (EngineCommand::sequencerPlay);
    block();
    EXPECT_TRUE (sequencer.playing.load());
    EXPECT_GT (engine.positionBeats.load(), 0.0);

    // Rewind while playing changes nothing.
    const double before = sequencer.transportPosition.load();
    push (EngineCommand::rewind);
    block();
    EXPECT_GT (sequencer.transportPosition.load(), before);

    push (EngineCommand::sequencerStop);
    block();
    EXPECT_FALSE (sequencer.playing.load());

    push (EngineCommand::rewind);
    block();
    EXPECT_EQ (sequencer.transportPosition.load(), 0.0);

    push (EngineCommand::playFromStart);
    block();
    EXPECT_TRUE (sequencer.playing.load());
    // 512 frames at 120 BPM and 48 kHz.
    EXPECT_NEAR (sequencer.transportPosition.load(), 512.0 * 120.0 / 60.0 / 48000.0, 1e-9);
}

TEST_F (CommandQueue, UnknownKindsAreIgnored)
{
    for (int kind : {12, 100, 255})
        ASSERT_TRUE (push ((std::uint8_t)kind, 3));
    block();
    EXPECT_EQ (engine.numCommandsWaiting(), 0);
    EXPECT_EQ (engine.activeVoices.load(), 0);
}

} // namespace
} // namespace tsr::test::engine
