// The tick's duties for the FX page's keys, the idle lights, the instrument keys, the POLY cap,
// the MIDI OUT toggle and select-on-hit: each follows what it shows and repaints only when that
// changed.
#include "EditorTestSupport.h"

#include <array>

namespace transport_duties_test
{
// Column of the pad table that the octave test fills with the root note. It is a raw index, so it
// has to follow the table if its columns move.
constexpr int rootParam = 27;

// The editor is already open when a test body starts. The tests then change the engine, the pad
// table or the settings directly, and machine.tick() lets the editor catch up, so most
// expectations stand after a tick.
class TransportDutiesTest : public tsr::test::EditorFixture
{
protected:
    TransportDutiesTest() { open(); }
    tsr::SamplerEngine& engine() { return processor->samplerEngine; }
};

TEST_F (TransportDutiesTest, FxKeysShowOnTheFxPageWhileTheSampleEditorIsClosed)
{
    struct Case
    {
        int page;
        bool sampleEditor;
        bool visible;
    };
    // Page 1 is the one that shows the keys, and an open sample editor hides them even there. The
    // visible case comes first, so the following ones prove that the keys are taken away again and
    // not just never shown.
    constexpr std::array<Case, 4> cases{
        {{1, false, true}, {1, true, false}, {0, false, false}, {2, false, false}}};
    for (const auto& c : cases)
    {
        editor->showPage (c.page);
        editor->getSampleEditor().setVisible (c.sampleEditor);
        machine.tick();
        for (auto* key : {&editor->getPadChainKey(), &editor->getPlayWithFxKey(), &editor->getFxStopKey()})
            EXPECT_EQ (key->isVisible(), c.visible) << c.page << " " << c.sampleEditor;
    }
}

TEST_F (TransportDutiesTest, PadChainCapNamesTheChainAndASampleChainThatActs)
{
    juce::AudioBuffer<float> audio (1, 1000);
    audio.clear();
    tsr::SampleAsset::Ptr asset = new tsr::SampleAsset (audio, 44100.0, "quiet", {});
    processor->padTable.setPadSample (0, asset, 0, 0);
    processor->padTable.setSelectedPad (0);
    editor->showPage (1);
    machine.tick();
    auto& key = editor->getPadChainKey();
    EXPECT_EQ (key.getCapText(), "PAD A01 CHAIN");

    // Slot 3 holds the same asset object as the selected pad, and the effects of that slot lie in
    // row firstSlotRow + 3. Loading the slot alone must not change the cap; only the write to that
    // row does.
    tsr::SampleSlot slot;
    slot.asset = asset;
    slot.filePath = "/quiet.wav";
    slot.state = tsr::LoadState::loaded;
    processor->sampleBanks.setSlot (3, slot);
    machine.tick();
    EXPECT_EQ (key.getCapText(), "PAD A01 CHAIN") << "a sample chain with nothing on says nothing";
    processor->padTable.setParam (tsr::PadTable::firstSlotRow + 3, 45, 1.0f);
    // Attached after the parameter write and just before the tick, so repaints from the earlier
    // ticks stay out of the count and the new text accounts for exactly one.
    auto& count = tsr::test::RepaintCounter::attach (key);
    machine.tick();
    EXPECT_EQ (key.getCapText(), "PAD A01 CHAIN  + SAMPLE FX");
    EXPECT_EQ (count.wholeCount(), 1);
    machine.tick();
    EXPECT_EQ (count.wholeCount(), 1) << "the same text paints nothing again";
}

TEST_F (TransportDutiesTest, IdleLightsAfterThirtySecondsWithoutActivity)
{
    auto& grid = editor->getPadGrid();
    // 29000 ms and then 1000 ms more put one tick on each side of the thirty seconds.
    machine.advance (29000.0);
    machine.tick();
    EXPECT_FALSE (grid.isIdleShowOn());
    machine.advance (1000.0);
    auto& count = tsr::test::RepaintCounter::attach (grid);
    machine.tick();
    EXPECT_TRUE (grid.isIdleShowOn());
    const int repaints = count.wholeCount();
    EXPECT_GE (repaints, 1);

    // Activity puts the lights out at once, without waiting for a tick. The tick after it must not
    // bring them back, because the idle time counts anew from here.
    editor->noteActivity();
    EXPECT_FALSE (grid.isIdleShowOn());
    machine.tick();
    EXPECT_FALSE (grid.isIdleShowOn());

    settings().setProperty ("idleLights", false, nullptr);
    // A minute is well beyond the limit, so only the setting can be what keeps the lights off.
    machine.advance (60000.0);
    machine.tick();
    EXPECT_FALSE (grid.isIdleShowOn()) << "switched off in the settings";
    settings().setProperty ("idleLights", true, nullptr);
    // The clock stands still from here on. The idle time is already long enough, so the lights
    // return with the first tick after the overlay has gone, with no second wait.
    editor->getAskOverlay().setVisible (true);
    machine.tick();
    EXPECT_FALSE (grid.isIdleShowOn()) << "not while a question waits";
    editor->getAskOverlay().setVisible (false);
    machine.tick();
    EXPECT_TRUE (grid.isIdleShowOn());
}

TEST_F (TransportDutiesTest, InstrumentKeysFollowTheModeAndTheOctaveRange)
{
    // Root 60 allows octaves -5 to 4: 60 - 5 * 12 is note 0, and the highest of the 16 keys at
    // octave 4 is 60 + 15 + 48 = 123, while octave 5 would reach 135.
    processor->padTable.setParam (0, rootParam, 60.0f);
    engine().instrumentPad.store (0);
    struct Case
    {
        bool on;
        int octave;
        int heldOctave;
        bool keepLength, down, up;
    };
    // At either end of the range only the key that leads further out is disabled. The last case
    // stores 7, which the tick writes back into the engine as 4. With the mode off, KEEP LENGTH is
    // hidden and both octave keys are disabled.
    constexpr std::array<Case, 5> cases{{{false, 0, 0, false, false, false},
                                         {true, 0, 0, true, true, true},
                                         {true, -5, -5, true, false, true},
                                         {true, 4, 4, true, true, false},
                                         {true, 7, 4, true, true, false}}};
    for (const auto& c : cases)
    {
        engine().instrument.store (c.on);
        engine().instrumentOct.store (c.octave);
        machine.tick();
        EXPECT_EQ (engine().instrumentOct.load(), c.heldOctave) << c.on << " " << c.octave;
        EXPECT_EQ (editor->getKeepLengthKey().isVisible(), c.keepLength) << c.on << " " << c.octave;
        EXPECT_EQ (editor->getOctaveDownKey().isEnabled(), c.down) << c.on << " " << c.octave;
        EXPECT_EQ (editor->getOctaveUpKey().isEnabled(), c.up) << c.on << " " << c.octave;
    }

    auto& grid = tsr::test::RepaintCounter::attach (editor->getPadGrid());
    machine.tick();
    // The baseline is read after one more tick with nothing changed. The loop left the mode on at
    // octave 4, so the 3 stored next is a real change inside the range and not one that gets held.
    const int quiet = grid.wholeCount();
    engine().instrumentOct.store (3);
    machine.tick();
    EXPECT_EQ (grid.wholeCount(), quiet + 1) << "a new octave repaints the pads once";
    machine.tick();
    EXPECT_EQ (grid.wholeCount(), quiet + 1);
}

TEST_F (TransportDutiesTest, PolyCapMidiOutAndSelectOnHitFollow)
{
    auto& poly = editor->getPolyKey();
    // Without a notification only the toggle state changes and no click handler runs, so the new
    // cap can only come from the tick.
    poly.setToggleState (true, juce::dontSendNotification);
    machine.tick();
    EXPECT_EQ (poly.getCapText(), "POLY");
    poly.setToggleState (false, juce::dontSendNotification);
    machine.tick();
    EXPECT_EQ (poly.getCapText(), "MONO");

    // Written straight into the engine, as a change that did not come from the key, so the toggle
    // has to be read back from there.
    engine().midiOut.store (true);
    machine.tick();
    EXPECT_TRUE (editor->getMidiOutKey().getToggleState());
    engine().midiOut.store (false);
    machine.tick();
    EXPECT_FALSE (editor->getMidiOutKey().getToggleState());

    EXPECT_TRUE (editor->getPadGrid().selectOnHit);
    // The grid keeps its own copy of the setting, which is on to begin with; the tick carries the
    // changed value over.
    settings().setProperty ("selectOnHit", false, nullptr);
    machine.tick();
    EXPECT_FALSE (editor->getPadGrid().selectOnHit);
}

} // namespace transport_duties_test
