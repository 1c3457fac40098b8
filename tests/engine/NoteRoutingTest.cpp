#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// Banks A to D in use; every pad of banks A to C has a sample. Pad A01 holds note 36 (the
// default map). The KEYS pad is B05 (locked): KEYS on, root 60, range 48 … 72, full
// tracking. Pad B09 also has KEYS on, for notes 73 … 90, root 80, half tracking. Pads B10
// and C03 own notes 86 and 85, both outside the KEYS pad's range.
constexpr int keysPad = 20;   // B05
constexpr int otherKeys = 24; // B09

class NoteRouting : public EngineFixture
{
protected:
    NoteRouting()
    {
        pads.setNumBanks (4);
        sample = sineAsset (4800);
        for (int p = 0; p < 48; ++p)
            pads.setPadSample (p, sample, 0, 0);
        engine.releaseUnusedAssets();

        setParam (keysPad, "chromatic", 1.0f);
        setParam (keysPad, "rootnote", 60.0f);
        setParam (keysPad, "keylow", 48.0f);
        setParam (keysPad, "keyhigh", 72.0f);
        setParam (keysPad, "keytrack", 1.0f);
        setParam (otherKeys, "chromatic", 1.0f);
        setParam (otherKeys, "rootnote", 80.0f);
        setParam (otherKeys, "keylow", 73.0f);
        setParam (otherKeys, "keyhigh", 90.0f);
        setParam (otherKeys, "keytrack", 0.5f);
        mapping.keysPad.store (keysPad);
        // Keep notes 60 … 90 off the pad map so that they reach the KEYS routing in PADS mode.
        for (int p = 60 - 36; p <= 91; ++p)
            mapping.padNotes[(size_t)p].store (-1);
        mapping.padNotes[25].store (86); // B10
        mapping.padNotes[34].store (85); // C03
    }

    SampleAsset::Ptr sample;
};

struct RouteCase
{
    const char* what;
    int playMode;
    bool followBank;
    bool channelSelectsBank;
    int numBanks;
    int activeBank;
    int channel; // 1 … 16
    int note;
    int expectedPad; // -1: nothing plays
    float expectedPitch;
};

constexpr std::array<RouteCase, 15> routeCases{{
    {"PADS, follow bank on: A01's note plays C01", 0, true, false, 4, 2, 1, 36, 32, 0.0f},
    {"PADS, follow bank off: A01's note plays A01", 0, false, false, 4, 2, 1, 36, 0, 0.0f},
    {"PADS, follow bank on, a bank-B note keeps its pad", 0, true, false, 4, 2, 1, 52 + 2, 18, 0.0f},
    {"CH=BANK, channel 3 with 4 banks plays C01", 0, false, true, 4, 0, 3, 36, 32, 0.0f},
    {"CH=BANK, channel 3 with 2 banks plays B01", 0, false, true, 2, 0, 3, 36, 16, 0.0f},
    {"PADS, a note no pad holds plays the KEYS pad (KEYS on)", 0, false, false, 4, 1, 1, 64, keysPad, 4.0f},
    {"PADS, outside its range the bank's other KEYS pad plays", 0, false, false, 4, 1, 1, 84, otherKeys,
     2.0f},
    {"CH=BANK, an unmapped note searches the channel's bank", 0, false, true, 4, 0, 2, 84, otherKeys, 2.0f},
    {"PADS, outside every range nothing plays", 0, false, false, 4, 1, 1, 100, -1, 0.0f},
    {"KEYS, even A01's note plays the KEYS pad", 1, false, false, 4, 0, 1, 48, keysPad, -12.0f},
    {"KEYS, note 64 plays the KEYS pad 4 semitones up", 1, false, false, 4, 0, 1, 64, keysPad, 4.0f},
    // Outside the KEYS pad's range a pad's own note searches that pad's bank, not the one on screen.
    {"KEYS, B10's note with bank A on screen plays B's other KEYS pad", 1, false, false, 4, 0, 1, 86, otherKeys,
     3.0f},
    {"KEYS, C03's note with bank B on screen searches bank C", 1, false, false, 4, 1, 1, 85, -1, 0.0f},
    {"SPLIT, a mapped note plays its pad", 2, false, false, 4, 0, 1, 37, 1, 0.0f},
    {"SPLIT, an unmapped note plays the KEYS pad", 2, false, false, 4, 0, 1, 61, keysPad, 1.0f},
}};

TEST_F (NoteRouting, MidiNotesReachPadsInEveryPlayMode)
{
    for (const auto& c : routeCases)
    {
        SCOPED_TRACE (c.what);
        engine.prepare (engineRate, blockSize);
        mapping.playMode.store (c.playMode);
        mapping.followBank.store (c.followBank);
        mapping.channelSelectsBank.store (c.channelSelectsBank);
        pads.setNumBanks (c.numBanks);
        pads.setActiveBank (c.activeBank);

        midi (juce::MidiMessage::noteOn (c.channel, c.note, (juce::uint8)100), 10);
        block();
        const int v = newestVoice();
        if (c.expectedPad < 0)
        {
            EXPECT_EQ (v, -1);
            continue;
        }
        ASSERT_GE (v, 0);
        EXPECT_EQ (engine.padVoice (v).pad, c.expectedPad);
        EXPECT_EQ (engine.padVoice (v).noteId, c.note);
        EXPECT_FLOAT_EQ (engine.padVoice (v).pitchOffset, c.expectedPitch);
        EXPECT_EQ (engine.noteMapEntry (c.channel - 1, c.note), c.expectedPad);

        midi (juce::MidiMessage::noteOff (c.channel, c.note), 0);
        block();
        EXPECT_EQ (engine.noteMapEntry (c.channel - 1, c.note), -1);
    }
}

// With an input channel set, notes on other channels are ignored and not passed through;
// with MIDI THRU on, accepted notes are copied out at their sample position.
TEST_F (NoteRouting, InputChannelAndThru)
{
    mapping.midiThru.store (true);
    mapping.inputChannel.store (1); // channel 2

    midi (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), 5);
    block();
    EXPECT_EQ (newestVoice(), -1);
    EXPECT_EQ (midiOut.getNumEvents(), 0);

    midi (juce::MidiMessage::noteOn (2, 36, (juce::uint8)100), 7);
    block();
    EXPECT_GE (newestVoice(), 0);
    ASSERT_EQ (midiOut.getNumEvents(), 1);
    EXPECT_EQ ((*midiOut.begin()).samplePosition, 7);
    EXPECT_EQ (engine.midiActivity.load(), 2);
}

// A note-off whose note started no pad is dropped without thru.
TEST_F (NoteRouting, StrayNoteOffPassesNoThru)
{
    mapping.midiThru.store (true);
    midi (juce::MidiMessage::noteOff (1, 36), 0);
    block();
    EXPECT_EQ (midiOut.getNumEvents(), 0);
}

// Controllers 120 and 123 on any channel silence everything, whatever the input channel.
TEST_F (NoteRouting, PanicControllersIgnoreTheInputChannel)
{
    push (EngineCommand::noteOn, 0);
    push (EngineCommand::noteOn, 1);
    block();
    ASSERT_EQ (unfadedVoices(), 2);

    mapping.inputChannel.store (5);
    midi (juce::MidiMessage::controllerEvent (9, 123, 0), 3);
    block();
    EXPECT_EQ (unfadedVoices(), 0);
}

// In TAP CHOP mode a pad note asks for the audition playhead instead of playing.
TEST_F (NoteRouting, TapChopTurnsPadNotesIntoPlayheadQueries)
{
    engine.tapChopMode.store (1);
    midi (juce::MidiMessage::noteOn (1, 38, (juce::uint8)90), 0);
    block();
    EXPECT_EQ (newestVoice(), -1);
    PlayheadReply reply;
    ASSERT_TRUE (engine.popReply (reply));
    EXPECT_EQ (reply.requestId, 2);
    EXPECT_EQ (reply.frame, -1.0f);
}

// The UI's note and a MIDI note at the same frame: the command's event comes first.
TEST_F (NoteRouting, CommandNotesStartBeforeMidiNotesOfTheSameFrame)
{
    push (EngineCommand::noteOn, 5);
    midi (juce::MidiMessage::noteOn (1, 36 + 5, (juce::uint8)127), 0);
    block();
    std::vector<std::pair<std::uint64_t, int>> started;
    for (int i = 0; i < SamplerEngine::numPadVoices; ++i)
        if (engine.padVoice (i).state != 0)
            started.push_back ({engine.padVoice (i).allocationStamp, engine.padVoice (i).noteId});
    std::sort (started.begin(), started.end());
    ASSERT_EQ (started.size(), 2u);
    EXPECT_EQ (started[0].second, EngineEvent::pointerNoteId);
    EXPECT_EQ (started[1].second, 41);
}

} // namespace
} // namespace tsr::test::engine
