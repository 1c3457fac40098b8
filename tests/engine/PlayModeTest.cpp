#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// Pads A01 … A16 and B01 hold a long sample and play in GATE mode, so a note-off shows as a
// voice that is no longer held. INSTRUMENT plays A03 (row 2) and 16 LEVELS plays B01 (row 16).
class PlayModes : public EngineFixture
{
protected:
    PlayModes()
    {
        sample = sineAsset (96000);
        for (int p = 0; p <= 16; ++p)
        {
            pads.setPadSample (p, sample, 0, 0);
            setParam (p, "playmode", 1.0f);
            setParam (p, "voicemode", 2.0f);
        }
        engine.releaseUnusedAssets();
        engine.instrumentPad.store (2);
        engine.sixteenPad.store (16);
    }

    const Voice& newest() const { return engine.padVoice (newestVoice()); }

    SampleAsset::Ptr sample;
};

TEST_F (PlayModes, InstrumentPlaysItsPadChromatically)
{
    engine.instrument.store (true);
    engine.instrumentOct.store (-1);
    engine.keyTune[5].store (0.5f);
    push (EngineCommand::noteOn, 5, 1.0f, EngineCommand::keyboardSource);
    block();
    EXPECT_EQ (newest().pad, 2);
    EXPECT_EQ (newest().noteId, EngineEvent::keyboardKeyNoteId + 5);
    EXPECT_FLOAT_EQ (newest().pitchOffset, -12.0f + 5.0f + 0.5f);
    EXPECT_EQ (engine.keyHeld[5].load(), 1);
    EXPECT_EQ (engine.keyHits[5].load(), 1);

    push (EngineCommand::noteOff, 5, 0.0f, EngineCommand::keyboardSource);
    block();
    EXPECT_FALSE (newest().held);
    EXPECT_EQ (engine.keyHeld[5].load(), 0);
}

// Switching a play mode while a key is held: the note-off still reaches the voice that its
// note-on started, in both directions, for the pointer and for MIDI.
TEST_F (PlayModes, NoteOffReachesItsVoiceAfterTheModeChanged)
{
    struct Switch
    {
        const char* what;
        bool instrumentAtNoteOn;
        bool instrumentAtNoteOff;
        bool viaMidi;
    };
    constexpr std::array<Switch, 4> switches{{{"pointer, INSTRUMENT switched off", true, false, false},
                                              {"pointer, INSTRUMENT switched on", false, true, false},
                                              {"MIDI, INSTRUMENT switched off", true, false, true},
                                              {"MIDI, INSTRUMENT switched on", false, true, true}}};
    for (const auto& s : switches)
    {
        SCOPED_TRACE (s.what);
        engine.prepare (engineRate, blockSize);
        engine.instrument.store (s.instrumentAtNoteOn);
        if (s.viaMidi)
            midi (juce::MidiMessage::noteOn (1, 36 + 7, (juce::uint8)100));
        else
            push (EngineCommand::noteOn, 7);
        block();
        const int v = newestVoice();
        ASSERT_GE (v, 0);
        EXPECT_EQ (engine.padVoice (v).pad, s.instrumentAtNoteOn ? 2 : 7);

        engine.instrument.store (s.instrumentAtNoteOff);
        if (s.viaMidi)
            midi (juce::MidiMessage::noteOff (1, 36 + 7));
        else
            push (EngineCommand::noteOff, 7);
        block();
        EXPECT_FALSE (engine.padVoice (v).held);
        EXPECT_EQ (engine.keyHeld[7].load(), 0);
        EXPECT_EQ (engine.numOpenNotes(), 0);
    }
}

struct VelocityCase
{
    const char* what;
    bool sixteenLevels;
    int sixteenMode;
    bool fullLevel;
    int pad;
    float velocity;
    int expectedRow;
    float expectedVelocity;
    float expectedPitch;
};

constexpr std::array<VelocityCase, 6> velocityCases{{
    {"velocity 0.001 plays at 1/127", false, 0, false, 0, 0.001f, 0, 1.0f / 127.0f, 0.0f},
    {"velocity 0.5 plays at 64/127", false, 0, false, 0, 0.5f, 0, 64.0f / 127.0f, 0.0f},
    // 0.25 in steps of 1/127.
    {"16 LEVELS velocities: key 3 plays at 0.25", true, 0, false, 3, 1.0f, 16, 32.0f / 127.0f, 0.0f},
    {"16 LEVELS tunings: key 3 plays 5 semitones down", true, 1, false, 3, 0.7f, 16, 89.0f / 127.0f, -5.0f},
    {"MAX VELOCITY plays at full velocity", false, 0, true, 4, 0.2f, 4, 1.0f, 0.0f},
    {"MAX VELOCITY overrides 16 LEVELS velocities", true, 0, true, 3, 1.0f, 16, 1.0f, 0.0f},
}};

TEST_F (PlayModes, VelocityAndSixteenLevels)
{
    for (const auto& c : velocityCases)
    {
        SCOPED_TRACE (c.what);
        engine.prepare (engineRate, blockSize);
        engine.sixteenLevels.store (c.sixteenLevels);
        engine.sixteenMode.store (c.sixteenMode);
        engine.fullLevel.store (c.fullLevel);
        push (EngineCommand::noteOn, c.pad, c.velocity);
        block();
        EXPECT_EQ (newest().pad, c.expectedRow);
        EXPECT_FLOAT_EQ (pads.row (c.expectedRow).lastVelocity.load(), c.expectedVelocity);
        EXPECT_FLOAT_EQ (newest().pitchOffset, c.expectedPitch);
        push (EngineCommand::panic);
        block();
    }
}

struct VariationCase
{
    int target;
    float amount;
    float pitch;
    float attackScale;
    float decayScale;
};

constexpr std::array<VariationCase, 5> variationCases{{
    {SamplerEngine::variationOff, 1.0f, 0.0f, 1.0f, 1.0f},
    {SamplerEngine::variationTune, 0.5f, 6.0f, 1.0f, 1.0f},
    {SamplerEngine::variationDecay, -1.0f, 0.0f, 1.0f, 0.25f},
    {SamplerEngine::variationAttack, 1.0f, 0.0f, 8.0f, 1.0f},
    {SamplerEngine::variationFilter, 0.5f, 0.0f, 1.0f, 1.0f},
}};

TEST_F (PlayModes, NoteVariation)
{
    load (0, sample, true);
    setParam (0, "veltofilter", 0.5f);
    for (const auto& c : variationCases)
    {
        SCOPED_TRACE (c.target);
        engine.variationTarget.store (c.target);
        engine.variationAmount.store (c.amount);
        push (EngineCommand::noteOn, 0, 1.0f);
        block();
        EXPECT_FLOAT_EQ (newest().pitchOffset, c.pitch);
        EXPECT_FLOAT_EQ (newest().attackScale, c.attackScale);
        EXPECT_FLOAT_EQ (newest().decayScale, c.decayScale);
    }
    // Filter variation of 4 × 0.5 octaves; full velocity adds no velocity-to-filter offset.
    EXPECT_FLOAT_EQ (engine.padChain (0)->filterOffset, 2.0f);

    push (EngineCommand::noteOn, 0, 0.5f);
    block();
    EXPECT_NEAR (engine.padChain (0)->filterOffset, 2.0f - 5.0f * 0.5f * (1.0f - 64.0f / 127.0f), 1e-6);
}

// A note-on while REC is armed and the transport stopped starts the sequencer with that
// hit on beat 0 and records it; the note-off completes a GATE pad's length.
TEST_F (PlayModes, RecordingStartsTheTransportAtTheFirstHit)
{
    sequencer.getPattern (0);
    sequencer.recordMode.store (true);
    midi (juce::MidiMessage::noteOn (1, 36, (juce::uint8)127), 256);
    block();
    EXPECT_TRUE (sequencer.playing.load());
    // The hit was beat 0, so the block ends 256 frames later.
    EXPECT_NEAR (engine.positionBeats.load(), 256.0 * 120.0 / 60.0 / engineRate, 1e-9);
    EXPECT_EQ (sequencer.recordedCount.load(), 1);
}

// MIDI out: pads hit from the UI send their note; CH=BANK sends the bank's channel and the
// note of the pad's position in bank A. MIDI notes are never echoed by MIDI out.
TEST_F (PlayModes, MidiOut)
{
    engine.midiOut.store (true);
    struct OutCase
    {
        bool channelSelectsBank;
        int pad;
        int channel;
        int note;
    };
    constexpr std::array<OutCase, 3> cases{{{false, 3, 1, 39}, {false, 16, 1, 52}, {true, 16, 2, 36}}};
    for (const auto& c : cases)
    {
        mapping.channelSelectsBank.store (c.channelSelectsBank);
        push (EngineCommand::noteOn, c.pad, 0.5f);
        push (EngineCommand::noteOff, c.pad);
        block();
        ASSERT_EQ (midiOut.getNumEvents(), 2);
        auto it = midiOut.begin();
        const auto on = (*it).getMessage();
        const auto off = (*++it).getMessage();
        EXPECT_TRUE (on.isNoteOn());
        EXPECT_EQ (on.getChannel(), c.channel);
        EXPECT_EQ (on.getNoteNumber(), c.note);
        EXPECT_EQ (on.getVelocity(), 64);
        EXPECT_TRUE (off.isNoteOff());
        EXPECT_EQ (off.getNoteNumber(), c.note);
    }

    mapping.channelSelectsBank.store (false);
    midi (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100));
    block();
    EXPECT_EQ (midiOut.getNumEvents(), 0);
    EXPECT_EQ (engine.bankHits[0].load(), 1);
}

// NOTE REPEAT holds the pressed pad until its note-off, which also releases the repeats.
TEST_F (PlayModes, NoteRepeatHoldEndsWithItsNoteOff)
{
    engine.noteRepeat.store (true);
    engine.instrument.store (true);
    push (EngineCommand::noteOn, 9);
    block();
    EXPECT_EQ (newest().pad, 2);
    engine.instrument.store (false);
    push (EngineCommand::noteOff, 9);
    block();
    EXPECT_FALSE (newest().held);
}

} // namespace
} // namespace tsr::test::engine
