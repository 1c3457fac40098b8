// The computer keyboard as a second pad surface: the 4 x 4 block plays the shown bank, the
// brackets step banks, Ctrl undoes and steps sample banks, Delete clears, Esc backs out, and
// a release is found from the real key state (the fake machine's keysDown here).
#include "EditorTestSupport.h"
#include "PadTestSupport.h"
#include "support/MessagePump.h"

#include <array>

namespace
{

juce::KeyPress press (int code, juce::ModifierKeys mods = {}, juce::juce_wchar ch = 0)
{
    return juce::KeyPress (code, mods, ch != 0 ? ch : (juce::juce_wchar)code);
}

/** A prepared processor whose first three banks have a sample on every pad, and what its
    real engine played in the last block: the hits since the block before, the last hit's pad,
    velocity (of 127) and source, and the notes still held. */
class ComputerKeyboard : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        processor->prepareToPlay (44100.0, 512);
        processor->padTable.setNumBanks (3);
        for (int pad = 0; pad < 48; ++pad)
            tsr::test::loadPad (*processor, pad, 44100);
        tsr::test::runBlock (*processor);
    }
    void TearDown() override
    {
        editor.reset();
        processor->releaseResources();
    }

    struct Played
    {
        int hits, pad, velocity, source, open;
    };
    Played play()
    {
        auto& engine = processor->samplerEngine;
        const int before = engine.triggerSerial.load();
        tsr::test::runBlock (*processor);
        return {engine.triggerSerial.load() - before, engine.lastTriggerPad.load(),
                engine.lastTriggerVelocity.load(), engine.lastTriggerSource.load(), engine.numOpenNotes()};
    }
};

TEST_F (ComputerKeyboard, TheKeyBlockPlaysTheShownBank)
{
    struct Case
    {
        char key;
        int position;
    };
    constexpr std::array<Case, 16> cases{{{'Z', 0},
                                          {'X', 1},
                                          {'C', 2},
                                          {'V', 3},
                                          {'A', 4},
                                          {'S', 5},
                                          {'D', 6},
                                          {'F', 7},
                                          {'Q', 8},
                                          {'W', 9},
                                          {'E', 10},
                                          {'R', 11},
                                          {'1', 12},
                                          {'2', 13},
                                          {'3', 14},
                                          {'4', 15}}};
    processor->padTable.setActiveBank (2); // bank C
    auto& editor = open();
    for (const auto& c : cases)
    {
        ASSERT_TRUE (editor.keyPressed (press (c.key))) << c.key;
        const auto on = play();
        EXPECT_EQ (on.hits, 1) << c.key;
        EXPECT_EQ (on.pad, 32 + c.position) << c.key;
        EXPECT_EQ (on.velocity, 108) << "0.85 of 127";
        EXPECT_EQ (on.source, 1) << "the computer keyboard";
        EXPECT_EQ (on.open, 1);
        EXPECT_EQ (editor.selectedPad(), 32 + c.position) << "selectOnHit selects it";
        editor.keyStateChanged (false); // nothing held down: released
        EXPECT_EQ (play().open, 0) << c.key;
    }
    EXPECT_FALSE (editor.keyPressed (press ('T'))) << "not a key of the block";
}

TEST_F (ComputerKeyboard, AHeldKeySoundsAndItsReleaseStopsTheSound)
{
    // A01 holds a ten-second tone and plays while its trigger is GATE: the voice lasts as long
    // as the key is held, then fades over its 40 ms release.
    tsr::test::loadPad (*processor, 0, 441000);
    processor->padTable.setParam (0, 10, 1.0f);
    tsr::test::runBlock (*processor);
    auto& editor = open();
    machine.keysDown.insert ('Z');
    ASSERT_TRUE (editor.keyPressed (press ('Z')));
    float loudest = 0.0f;
    for (int i = 0; i < 8; ++i)
        loudest = std::max (loudest, tsr::test::runBlock (*processor));
    EXPECT_GT (loudest, 0.01f) << "the held key sounds";

    machine.keysDown.clear();
    editor.keyStateChanged (false);
    bool silent = false;
    for (int i = 0; i < 40 && !silent; ++i) // at most 0.46 s of audio, counted in blocks
        silent = tsr::test::runBlock (*processor) < 1.0e-4f;
    EXPECT_TRUE (silent) << "the release stops it";
}

TEST_F (ComputerKeyboard, BracketsStepThePadBanksAndWrap)
{
    struct Case
    {
        int banks, active;
        char key;
        int expected;
    };
    constexpr std::array<Case, 5> cases{
        {{3, 1, ']', 2}, {3, 2, ']', 0}, {3, 0, '[', 2}, {26, 25, ']', 0}, {26, 5, '[', 4}}};
    auto& editor = open();
    for (const auto& c : cases)
    {
        processor->padTable.setNumBanks (c.banks);
        processor->padTable.setActiveBank (c.active);
        ASSERT_TRUE (editor.keyPressed (press (c.key)));
        EXPECT_EQ (processor->padTable.getActiveBank(), c.expected) << c.banks << " banks from " << c.active;
        EXPECT_EQ (editor.getBankView().padBankPage, c.expected / 4);
    }
    // Z now plays the first pad of the bank shown.
    processor->padTable.setNumBanks (3);
    processor->padTable.setActiveBank (1);
    editor.keyPressed (press ('Z'));
    EXPECT_EQ (play().pad, 16);
    editor.keyStateChanged (false);
}

TEST_F (ComputerKeyboard, CtrlBracketsStepTheSampleBanksAndWrap)
{
    struct Case
    {
        int from;
        char key;
        int expected;
    };
    constexpr std::array<Case, 4> cases{{{7, ']', 0}, {0, '[', 7}, {3, ']', 4}, {5, '[', 4}}};
    auto& editor = open();
    for (const auto& c : cases)
    {
        processor->sampleBanks.setCurrentBank (c.from);
        const int changes = processor->sampleBanks.getChangeCount();
        ASSERT_TRUE (editor.keyPressed (press (c.key, juce::ModifierKeys::ctrlModifier)));
        EXPECT_EQ (processor->sampleBanks.getCurrentBank(), c.expected);
        EXPECT_NE (processor->sampleBanks.getChangeCount(), changes);
        EXPECT_EQ (editor.getBankView().sampleBankPage, c.expected / 4);
        EXPECT_TRUE (editor.getBankView().ctrlUsed);
    }
}

TEST_F (ComputerKeyboard, ACharacterTypedWithAltGrCountsAsThatCharacter)
{
    // The presses as Windows hands them over on layouts whose brackets need AltGr: the key
    // code is the key's own (8 and 9 on a German keyboard, F and G on a Czech one), the
    // character is what AltGr typed, and AltGr comes as Alt (JUCE drops the Ctrl that Windows
    // adds to it) or as Ctrl and Alt (the Ctrl+Alt that stands in for AltGr, or a right Ctrl
    // held with it). A real Alt or Ctrl with a letter types no bracket and plays nothing.
    const int alt = juce::ModifierKeys::altModifier;
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    struct Case
    {
        const char* name;
        int code, mods;
        juce::juce_wchar typed;
        bool used;
        int padBank, sampleBank; // from pad bank B and sample bank D
    };
    constexpr std::array<Case, 12> cases{{
        {"German AltGr+9 as Alt", '9', alt, ']', true, 2, 3},
        {"German AltGr+8 as Alt", '8', alt, '[', true, 0, 3},
        {"German AltGr+9 as Ctrl+Alt", '9', ctrl | alt, ']', true, 2, 3},
        {"German AltGr+8 as Ctrl+Alt", '8', ctrl | alt, '[', true, 0, 3},
        {"Czech AltGr+G on no pad key", 'G', alt, ']', true, 2, 3},
        {"Czech AltGr+F on a pad key", 'F', ctrl | alt, '[', true, 0, 3},
        {"Ctrl on the bracket key", '[', ctrl, 0, true, 1, 2},
        {"Ctrl+Alt on the bracket key, nothing typed", ']', ctrl | alt, 0, true, 1, 4},
        {"Alt+Q", 'Q', alt, 'q', false, 1, 3},
        {"Ctrl+Alt+Q", 'Q', ctrl | alt, 0, false, 1, 3},
        {"German AltGr+Q typing @", 'Q', alt, '@', false, 1, 3},
        {"AltGr+E typing the euro sign", 'E', ctrl | alt, 0x20ac, false, 1, 3},
    }};
    auto& editor = open();
    for (const auto& c : cases)
    {
        processor->padTable.setActiveBank (1);
        processor->sampleBanks.setCurrentBank (3);
        EXPECT_EQ (editor.keyPressed (juce::KeyPress (c.code, juce::ModifierKeys (c.mods), c.typed)), c.used)
            << c.name;
        EXPECT_EQ (processor->padTable.getActiveBank(), c.padBank) << c.name;
        EXPECT_EQ (processor->sampleBanks.getCurrentBank(), c.sampleBank) << c.name;
        EXPECT_EQ (play().hits, 0) << c.name << " plays no pad";
        editor.keyStateChanged (false);
    }
}

TEST_F (ComputerKeyboard, AutoRepeatPlaysOnceAndShiftPlaysSofter)
{
    auto& editor = open();
    machine.keysDown.insert ('Q');
    int hits = 0;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (editor.keyPressed (press ('Q')));
        editor.keyStateChanged (true);
        editor.keyStateChanged (false); // Q is still down: nothing released
        hits += play().hits;
    }
    EXPECT_EQ (hits, 1);
    EXPECT_EQ (processor->samplerEngine.lastTriggerPad.load(), 8);
    EXPECT_EQ (play().open, 1);
    machine.keysDown.clear();
    editor.keyStateChanged (false);
    EXPECT_EQ (play().open, 0);

    EXPECT_TRUE (editor.keyPressed (press ('Z', juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (play().velocity, 64) << "0.5 of 127";
    editor.keyStateChanged (false);
    EXPECT_FALSE (editor.keyPressed (press ('X', juce::ModifierKeys::altModifier))) << "Alt+X is not used";
    EXPECT_EQ (play().hits, 0);
}

TEST_F (ComputerKeyboard, ABankChangeWhileHoldingStillReleasesThePadItPlayed)
{
    auto& editor = open();
    machine.keysDown.insert ('V');
    editor.keyPressed (press ('V')); // A04
    EXPECT_EQ (play().pad, 3);
    editor.keyPressed (press (']')); // bank B shown now
    EXPECT_EQ (processor->padTable.getActiveBank(), 1);
    EXPECT_EQ (play().open, 1);
    machine.keysDown.clear();
    editor.keyStateChanged (false);
    EXPECT_EQ (play().open, 0) << "A04 released";
}

TEST_F (ComputerKeyboard, WithTheKeyboardSettingOffOnlyDeleteUndoAndEscWork)
{
    settings().setProperty ("keyboard", false, nullptr);
    auto& editor = open();
    EXPECT_FALSE (editor.keyPressed (press ('Z')));
    EXPECT_FALSE (editor.keyPressed (press (']')));
    EXPECT_EQ (play().hits, 0);
    EXPECT_EQ (processor->padTable.getActiveBank(), 0);

    ASSERT_TRUE (editor.keyPressed (press (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (processor->padTable.hasSample (0));
    EXPECT_EQ (processor->getStatus().text, juce::String ("A01 cleared  -  Ctrl+Z brings the sample back"));
    ASSERT_TRUE (editor.keyPressed (press ('Z', juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (processor->padTable.hasSample (0)) << "Ctrl+Z undoes instead of playing";
    ASSERT_TRUE (editor.keyPressed (
        press ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (processor->padTable.hasSample (0)) << "Ctrl+Shift+Z redoes";
    ASSERT_TRUE (editor.keyPressed (press ('Z', juce::ModifierKeys::ctrlModifier)));
    ASSERT_TRUE (editor.keyPressed (press ('Y', juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (processor->padTable.hasSample (0)) << "Ctrl+Y redoes";

    processor->midiMapping.startBulkPadNoteLearn (4);
    ASSERT_TRUE (editor.keyPressed (press (juce::KeyPress::escapeKey)));
    EXPECT_EQ (processor->midiMapping.bulkLearnPad.load(), -1) << "Esc stops the bulk assignment";
}

TEST_F (ComputerKeyboard, DeleteOnAnEmptyPadSaysSoAndChangesNothing)
{
    processor->padTable.clearPad (5);
    auto& editor = open();
    editor.selectPad (5);
    ASSERT_TRUE (editor.keyPressed (press (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (processor->getStatus().text, juce::String ("A06 is empty"));
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (ComputerKeyboard, TheSampleEditorTakesItsKeysFirst)
{
    auto& editor = open();
    editor.openSampleEditor (tsr::ui::SampleEditor::trim);
    ASSERT_TRUE (editor.getSampleEditor().isVisible());
    ASSERT_TRUE (editor.keyPressed (press (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.getSampleEditor().isVisible()) << "Esc closes it";
}

TEST_F (ComputerKeyboard, QuestionsAnswerTheirKeysFirst)
{
    auto& editor = open();
    int answered = -1;
    editor.ask ("Q?", "m", {"YES", "NO"}, [&] (int c) { answered = c; });
    EXPECT_TRUE (editor.keyPressed (press (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (answered, 1);
    EXPECT_EQ (play().hits, 0);
}

} // namespace
