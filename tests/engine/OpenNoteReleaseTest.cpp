#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// A pad played from MIDI channel 1 and held while the player changes what would filter its
// note-off: INPUT CH moves to another channel, or a binding on the held note appears. The
// note-off still finds the note it ends, or the pad rings until a panic. Pad A01 (note 36)
// is a GATE pad, pad A02 (note 37) a ONE SHOT pad that loops; both hold long samples.
class OpenNoteRelease : public EngineFixture
{
protected:
    OpenNoteRelease()
    {
        load (0, sineAsset (96000));
        load (1, sineAsset (96000));
        setParam (0, "playmode", 1.0f);
        setParam (1, "loopmode", 1.0f);
        mapping.midiThru.store (true);
    }

    /** Voices of the pad that sound and still wait for their note-off. */
    int heldVoicesOf (int pad) const
    {
        int n = 0;
        for (int i = 0; i < SamplerEngine::numPadVoices; ++i)
        {
            const auto& v = engine.padVoice (i);
            n += v.state == 1 && v.pad == pad && v.held ? 1 : 0;
        }
        return n;
    }
};

struct ReleaseCase
{
    const char* what;
    int pad;
    int inputChannelBefore; // -1 any, else 0 … 15
    int inputChannelAfter;
    bool bindingAfter; // a note binding on the held note appears before the note-off
    int thruNoteOffs;  // a note-off a binding consumes passes no thru
};

constexpr std::array<ReleaseCase, 5> releaseCases{{
    {"GATE pad, INPUT CH from any to channel 2", 0, -1, 1, false, 1},
    {"looping pad, INPUT CH from any to channel 2", 1, -1, 1, false, 1},
    {"GATE pad, INPUT CH from channel 1 to channel 3", 0, 0, 2, false, 1},
    {"looping pad, INPUT CH from channel 1 to channel 16", 1, 0, 15, false, 1},
    {"GATE pad, a binding on its note appears", 0, -1, -1, true, 0},
}};

TEST_F (OpenNoteRelease, ANoteOffReleasesTheNoteItEndsWhateverFiltersItSince)
{
    for (const auto& c : releaseCases)
    {
        SCOPED_TRACE (c.what);
        engine.prepare (engineRate, blockSize);
        for (const auto& [slot, binding] : mapping.bindings())
            mapping.removeBinding (binding.target);
        mapping.inputChannel.store (c.inputChannelBefore);

        const int note = 36 + c.pad;
        midi (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 4);
        guardedBlock();
        ASSERT_EQ (heldVoicesOf (c.pad), 1);

        mapping.inputChannel.store (c.inputChannelAfter);
        if (c.bindingAfter)
            mapping.addBinding (
                {MidiMapping::Source::note,
                 -1,
                 note,
                 MidiMapping::Mode::absolute,
                 {MidiMapping::TargetKind::action, (int)MidiMapping::Action::noteRepeat, -1}});

        midi (juce::MidiMessage::noteOff (1, note), 9);
        guardedBlock();
        EXPECT_EQ (heldVoicesOf (c.pad), 0);
        EXPECT_EQ (engine.noteMapEntry (0, note), -1);
        EXPECT_EQ (midiOut.getNumEvents(), c.thruNoteOffs);
        EXPECT_FALSE (engine.noteRepeat.load()) << "a note binding acts on the press only";
    }
}

// The filter still holds for everything else: with INPUT CH on channel 2, a note-on and a
// stray note-off on channel 1 are ignored and pass no thru.
TEST_F (OpenNoteRelease, OtherNotesOfAnotherChannelStayFiltered)
{
    mapping.inputChannel.store (1);
    midi (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), 2);
    midi (juce::MidiMessage::noteOff (1, 37), 5);
    guardedBlock();
    EXPECT_EQ (newestVoice(), -1);
    EXPECT_EQ (midiOut.getNumEvents(), 0);
}

} // namespace
} // namespace tsr::test::engine
