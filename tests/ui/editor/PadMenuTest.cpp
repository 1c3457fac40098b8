// The pad menu and the INSTRUMENT key menu, built without being shown: what they offer for
// empty, missing and loaded pads, and what their results do.
#include "EditorTestSupport.h"
#include "MenuItems.h"
#include "OnScreen.h"
#include "PadTestSupport.h"
#include "support/MessagePump.h"
#include "ui/editor/PadMenus.h"
#include "ui/look/LookSettings.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <array>

namespace
{
using tsr::test::findInside;
using tsr::test::MenuItems;
namespace Ids = tsr::ui::PadMenuIds;
using PadMenu = tsr::test::EditorFixture;

// Takes a fresh snapshot on each call, so a test that changes a pad has to call this again to see
// new ticks, texts and enabled items; an earlier MenuItems keeps showing the pad as it was.
MenuItems padMenu (tsr::TSREditor& e, int pad)
{
    return MenuItems (e.buildPadMenu (pad, e.takePadSnapshot (pad)));
}

TEST_F (PadMenu, ItemsForEmptyMissingAndLoadedPads)
{
    struct Case
    {
        const char* what;
        // Compared with the tsr::LoadState values below to choose how the pad is set up. A state
        // that matches neither branch leaves the pad empty, so these numbers have to stay in step
        // with that enum.
        int state; // 0 empty, 3 missing, 2 loaded
        bool clipboard;
        // trim also stands for CHOP and resample for EXPORT WAV. relink and tempo say whether the
        // item is in the menu at all, the others whether it is enabled.
        bool trim, clear, relink, tempo, paste, resample;
    };
    constexpr std::array<Case, 4> cases{{
        {"empty", 0, false, false, false, false, false, false, false},
        {"empty, clipboard full", 0, true, false, false, false, false, true, false},
        {"missing", 3, false, false, true, true, false, false, false},
        {"loaded", 2, false, true, true, false, true, false, true},
    }};
    for (const auto& c : cases)
    {
        // A new processor per row drops the pad state and the clipboard of the row before: row two
        // fills the clipboard, and the two rows after it expect PASTE to be off.
        processor = std::make_unique<tsr::TSRProcessor>();
        if (c.state == tsr::LoadState::loaded)
        {
            auto asset = tsr::test::makeSine (4410, "kick");
            asset->bpm = 120.0;
            processor->padTable.setPadSample (4, asset, 0, 0);
            // Pad fields are written directly under the table's lock, which ends with this block
            // and so is free again before the editor opens.
            const juce::ScopedLock lock (processor->padTable.getLock());
            processor->padTable.pad (4).state = tsr::LoadState::loaded;
        }
        else if (c.state == tsr::LoadState::fileMissing)
        {
            const juce::ScopedLock lock (processor->padTable.getLock());
            processor->padTable.pad (4).state = tsr::LoadState::fileMissing;
            // The menu header shows only the file's name without folder and extension, here
            // "snare".
            processor->padTable.pad (4).filePath = "C:\\Drums\\snare.wav";
        }
        // Pad 0 holds no sample in this test, so copying an empty pad is already enough to enable
        // PASTE.
        if (c.clipboard)
            processor->padEdits.copyPad (0);
        auto& e = open();
        const auto menu = padMenu (e, 4);
        EXPECT_TRUE (menu.enabled (Ids::load)) << c.what;
        EXPECT_EQ (menu.enabled (Ids::trim), c.trim) << c.what;
        EXPECT_EQ (menu.enabled (Ids::chop), c.trim) << c.what;
        EXPECT_EQ (menu.enabled (Ids::clear), c.clear) << c.what;
        EXPECT_EQ (menu.has (Ids::relink), c.relink) << c.what;
        EXPECT_EQ (menu.has (Ids::tempoFactor), c.tempo) << c.what;
        EXPECT_EQ (menu.enabled (Ids::paste), c.paste) << c.what;
        EXPECT_EQ (menu.enabled (Ids::resample), c.resample) << c.what;
        EXPECT_EQ (menu.enabled (Ids::exportWav), c.resample) << c.what;
        // These items need neither a sound nor a clipboard, so they stay enabled even on the empty
        // pad.
        for (const int id :
             {Ids::rename, Ids::copy, Ids::resetSettings, Ids::learnNote, Ids::bulkLearn, Ids::keys})
            EXPECT_TRUE (menu.enabled (id)) << c.what << " " << id;
        // Pads count from 0 and their codes from 1, so pad 4 is A05. An empty pad shows the code
        // alone; a missing one still shows a name, taken from its path.
        EXPECT_EQ (menu.header(), juce::String (c.state == 0   ? "PAD A05"
                                                : c.state == 3 ? "PAD A05  -  snare"
                                                               : "PAD A05  -  kick"))
            << c.what;
        // The editor goes before the next row replaces the processor it was opened on.
        editor.reset();
    }
}

TEST_F (PadMenu, TempoSubMenuTicksTheFactor)
{
    auto asset = tsr::test::makeSine (4410, "break");
    asset->bpm = 174.0;
    // The factor scales the sample's own tempo: 174 x 0.5 = 87, the figure in the sub-menu's title
    // below.
    asset->tempoFactor.store (0.5f);
    processor->padTable.setPadSample (0, asset, 0, 0);
    auto& e = open();
    const auto menu = padMenu (e, 0);
    EXPECT_NE (menu.byText ("Sample tempo (87.00 BPM)"), nullptr);
    struct Case
    {
        int id;
        const char* text;
        bool ticked;
    };
    // The ids don't follow the size of the factor: 600 to 602 halve step by step (174, 87, 43.5)
    // and 603 doubles to 348. Each text is worked out from the unscaled 174, not from the tempo
    // now in effect.
    constexpr std::array<Case, 4> cases{{{600, "x1   (174.00 BPM)", false},
                                         {601, "/2   (87.00 BPM)", true},
                                         {602, "/4   (43.50 BPM)", false},
                                         {603, "x2   (348.00 BPM)", false}}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (menu.text (c.id), juce::String (c.text));
        EXPECT_EQ (menu.ticked (c.id), c.ticked) << c.text;
    }
    // The choice writes the factor into the asset, not into the pad, which is why the status
    // speaks of every pad of this sample and why the test can read it back through its own
    // pointer.
    e.handlePadMenuResult (0, e.takePadSnapshot (0), 603);
    EXPECT_FLOAT_EQ (asset->tempoFactor.load(), 2.0f);
    EXPECT_EQ (processor->getStatus().text,
               juce::String ("break: tempo 348.00 BPM (every pad of this sample)"));
}

TEST_F (PadMenu, SubMenusTickThePadsSettings)
{
    auto& e = open();
    processor->padTable.setParam (0, 13, 2.0f);  // POLY
    processor->padTable.setParam (0, 14, 12.0f); // choke group 12: not offered here
    processor->padTable.setParam (0, 10, 1.0f);  // GATE
    processor->padEdits.setPadColour (0, 0xFF35D06A);
    // The setting items have ids made of a base plus the stored value: POLY is 2 and gives 102,
    // GATE is 1 and gives 301, choke group 3 is 203 and 200 means no group.
    auto menu = padMenu (e, 0);
    EXPECT_EQ (menu.text (102), juce::String ("POLY"));
    EXPECT_TRUE (menu.ticked (102));
    EXPECT_FALSE (menu.ticked (100));
    // Group 12 is beyond the eight groups on offer, so no item is ticked, not even 200, which
    // would wrongly say that the pad has no group.
    for (int id = 200; id <= 208; ++id)
        EXPECT_FALSE (menu.ticked (id)) << id;
    EXPECT_EQ (menu.text (208), juce::String ("Group 8"));
    EXPECT_FALSE (menu.has (209));
    EXPECT_TRUE (menu.ticked (301));
    EXPECT_EQ (menu.text (301), juce::String ("GATE"));
    EXPECT_TRUE (menu.ticked (404)) << "Green";
    // 400 hands the pad back to the pad light, so it is unticked while the pad has a colour of its
    // own.
    EXPECT_FALSE (menu.ticked (400));
    EXPECT_TRUE (menu.ticked (430)) << "pad light BLUE by default";
    EXPECT_EQ (menu.byId (404)->colour, juce::Colour (0xFF35D06A));

    struct Result
    {
        int id, param;
        float value;
    };
    // Each row changes the value it finds, so a result that did nothing would show: parameter 13
    // goes from 2 to 0 and later to 1, parameter 14 from 12 to 3 to 0, and parameter 10 from 1 to
    // 0.
    constexpr std::array<Result, 5> results{
        {{100, 13, 0.0f}, {203, 14, 3.0f}, {200, 14, 0.0f}, {300, 10, 0.0f}, {101, 13, 1.0f}}};
    for (const auto& r : results)
    {
        e.handlePadMenuResult (0, e.takePadSnapshot (0), r.id);
        EXPECT_FLOAT_EQ (processor->padTable.param (0, r.param), r.value) << r.id;
    }
    // A stored colour of 0 means that the pad has none of its own and follows the pad light.
    e.handlePadMenuResult (0, e.takePadSnapshot (0), 400);
    const juce::ScopedLock lock (processor->padTable.getLock());
    EXPECT_EQ (processor->padTable.pad (0).colour, 0u);
}

TEST_F (PadMenu, LearnAndKeysItems)
{
    struct Case
    {
        int pad;
        const char* learn;
        const char* bulk;
    };
    // The texts give the position within a bank of 16, counted from 1: pad 31 is 31 % 16 + 1 = 16.
    // The bulk range runs from there to 16 and shrinks to a single "pad 16" at the last position.
    constexpr std::array<Case, 3> cases{
        {{4, "Learn MIDI note for pad 5", "Assign pads in bulk (MIDI): pads 5-16"},
         {15, "Learn MIDI note for pad 16", "Assign pads in bulk (MIDI): pad 16"},
         {31, "Learn MIDI note for pad 16", "Assign pads in bulk (MIDI): pad 16"}}};
    // Pads 20 and 31, used below, lie in the second bank.
    processor->padTable.setNumBanks (2);
    auto& e = open();
    for (const auto& c : cases)
    {
        const auto menu = padMenu (e, c.pad);
        EXPECT_EQ (menu.text (Ids::learnNote), juce::String (c.learn));
        EXPECT_EQ (menu.text (Ids::bulkLearn), juce::String (c.bulk));
    }

    // Pad 20 is 16 + 4, the fifth pad of bank B. Unlike the menu text, the learn target keeps the
    // whole pad number.
    e.handlePadMenuResult (20, e.takePadSnapshot (20), Ids::learnNote);
    EXPECT_EQ (processor->midiMapping.padLearnPad.load(), 20);
    EXPECT_EQ (processor->getStatus().text, juce::String ("Play the MIDI note for pad B05"));
    // When the MIDI channel picks the bank, bulk learning stores only the position, 20 % 16 = 4.
    // Starting it also ends the single learn begun above, which goes back to -1.
    processor->midiMapping.channelSelectsBank.store (true);
    e.handlePadMenuResult (20, e.takePadSnapshot (20), Ids::bulkLearn);
    EXPECT_EQ (processor->midiMapping.bulkLearnPad.load(), 4) << "CH = BANK: the position";
    EXPECT_EQ (processor->midiMapping.padLearnPad.load(), -1);

    // KEYS is one item that toggles parameter 26, so choosing the same id again further down
    // switches it off.
    e.handlePadMenuResult (3, e.takePadSnapshot (3), Ids::keys);
    EXPECT_FLOAT_EQ (processor->padTable.param (3, 26), 1.0f);
    EXPECT_TRUE (padMenu (e, 3).ticked (Ids::keys));
    EXPECT_EQ (processor->getStatus().text,
               juce::String ("A04 KEYS on: MIDI notes outside the pad map play it chromatically."));
    e.handlePadMenuResult (3, e.takePadSnapshot (3), Ids::keys);
    EXPECT_EQ (processor->getStatus().text, juce::String ("A04 KEYS off."));
}

TEST_F (PadMenu, ResetAsksAndKeepsTheSample)
{
    tsr::test::loadPad (*processor, 1);
    processor->padTable.setParam (1, 0, -12.0f);
    auto& e = open();
    // The choice only opens the question; pad 1 is reset after the answer.
    e.handlePadMenuResult (1, e.takePadSnapshot (1), Ids::resetSettings);
    // An assertion, because the next line presses a key of this overlay and would otherwise answer
    // whatever it happened to show.
    ASSERT_EQ (e.getAskOverlay().getTitle(), juce::String ("RESET SETTINGS?"));
    // Key 0 is the answer that goes ahead. The posted messages have to run before the result is
    // checked.
    e.getAskOverlay().getKey (0).onClick();
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_FLOAT_EQ (processor->padTable.param (1, 0), 0.0f);
    EXPECT_TRUE (processor->padTable.hasSample (1));
    EXPECT_FALSE (processor->getUndoManager().canUndo()) << "not an undo step";
}

TEST_F (PadMenu, AChoiceOnAPadThatChangedMeanwhileDoesNothing)
{
    tsr::test::loadPad (*processor, 6);
    auto& e = open();
    // Stands for the menu being opened: the snapshot describes the first sound, so it no longer
    // fits once the pad is loaded again.
    const auto snapshot = e.takePadSnapshot (6);
    tsr::test::loadPad (*processor, 6); // replaced while the menu was open
    e.handlePadMenuResult (6, snapshot, Ids::clear);
    EXPECT_TRUE (processor->padTable.hasSample (6));
    EXPECT_EQ (processor->getStatus().text,
               juce::String ("PAD A07 changed while the menu was open: nothing done."));
    EXPECT_EQ (processor->getStatus().level, tsr::StatusLine::warning);

    // The same choice with a current snapshot clears the pad without asking, which shows that it
    // was the old snapshot that stopped it above.
    e.handlePadMenuResult (6, e.takePadSnapshot (6), Ids::clear);
    EXPECT_FALSE (processor->padTable.hasSample (6));
}

// What the sound items do to the pad the menu opened on (the right-click selected it first):
// TRIM and CHOP open it in the sample editor in that mode, EXPORT WAV shows the PROJECT page
// whose export renders it, RESAMPLE with no free pad after it warns instead of rendering, and
// PASTE pastes onto an empty pad at once but asks before replacing a sound.
TEST_F (PadMenu, SoundItemsActOnThePadTheMenuOpenedOn)
{
    // Names the outcome that the switch below checks. The first two share a branch and differ only
    // in the mode they expect.
    enum Check
    {
        sampleEditorTrim,
        sampleEditorChop,
        projectPage,
        noFreePad,
        pastedAtOnce,
        pasteAsksFirst
    };
    struct Case
    {
        int pad;
        int id;
        bool loaded;
        Check check;
    };
    constexpr std::array<Case, 7> cases{{{4, Ids::trim, true, sampleEditorTrim},
                                         {4, Ids::chop, true, sampleEditorChop},
                                         {4, Ids::exportWav, true, projectPage},
                                         {15, Ids::resample, true, noFreePad},
                                         {13, Ids::resample, true, noFreePad}, // 14 and 15 are full
                                         {4, Ids::paste, false, pastedAtOnce},
                                         {4, Ids::paste, true, pasteAsksFirst}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("pad " + std::to_string (c.pad) + ", item " + std::to_string (c.id));
        processor = std::make_unique<tsr::TSRProcessor>();
        processor->padTable.setNumBanks (1); // so that A16 is the last pad
        // Pad 0 is loaded before it is copied, so PASTE has a real sound to bring, and that sound
        // can be recognised on the target afterwards.
        tsr::test::loadPad (*processor, 0);
        processor->padEdits.copyPad (0);
        if (c.loaded)
            tsr::test::loadPad (*processor, c.pad);
        // Filled in every row, so that nothing is free after pad 13. In the row for pad 15 this
        // loads that pad a second time, and the sound to compare with is therefore read further
        // down, after all the loading.
        for (const int full : {14, 15})
            tsr::test::loadPad (*processor, full);
        auto& e = open();
        e.selectPad (c.pad);
        // Kept as a pointer: the checks ask whether the pad still holds this very sound, not one
        // with equal content.
        const auto* soundBefore = processor->padTable.row (c.pad).publishedSample();
        e.handlePadMenuResult (c.pad, e.takePadSnapshot (c.pad), c.id);
        ASSERT_TRUE (tsr::test::runPostedMessages()); // PASTE clicks its key through the queue

        auto& sampleEditor = e.getSampleEditor();
        switch (c.check)
        {
            case sampleEditorTrim:
            case sampleEditorChop:
                EXPECT_TRUE (sampleEditor.isVisible());
                EXPECT_EQ (sampleEditor.getShownPad(), c.pad);
                EXPECT_EQ (sampleEditor.getShownAsset(), soundBefore);
                EXPECT_EQ (sampleEditor.getMode(), c.check == sampleEditorTrim ? tsr::ui::SampleEditor::trim
                                                                               : tsr::ui::SampleEditor::chop);
                break;
            case projectPage:
                EXPECT_EQ (e.getCurrentPage(), 4);
                EXPECT_FALSE (sampleEditor.isVisible());
                break;
            case noFreePad:
                EXPECT_EQ (processor->getStatus().text,
                           "No free pad after " + tsr::padCode (c.pad) + " - add a bank first.");
                EXPECT_EQ (processor->getStatus().level, tsr::StatusLine::warning);
                EXPECT_FALSE (processor->getJobState().busy.load()) << "nothing renders";
                break;
            case pastedAtOnce:
                EXPECT_FALSE (e.getAskOverlay().isVisible());
                // The pasted pad shares the sound of pad 0 instead of getting a copy, so the two
                // pointers are equal.
                EXPECT_EQ (processor->padTable.row (c.pad).publishedSample(),
                           processor->padTable.row (0).publishedSample());
                break;
            case pasteAsksFirst:
                // An assertion, as the key pressed below belongs to this question.
                ASSERT_TRUE (e.getAskOverlay().isVisible());
                EXPECT_EQ (e.getAskOverlay().getTitle(), juce::String ("REPLACE A05?"));
                EXPECT_EQ (processor->padTable.row (c.pad).publishedSample(), soundBefore)
                    << "not before the answer";
                // Only now, and after the queue has run, does pad 0's sound take the place of the
                // old one.
                e.getAskOverlay().getKey (0).onClick();
                ASSERT_TRUE (tsr::test::runPostedMessages());
                EXPECT_EQ (processor->padTable.row (c.pad).publishedSample(),
                           processor->padTable.row (0).publishedSample());
                break;
        }
        // As in the first test, the editor has to go before the next row replaces its processor.
        editor.reset();
    }
}

// The colour items: each of the nine named colours colours the pad, "Follow PAD LIGHT" gives
// it back to the pad light, and "Custom colour..." opens the picker at the pad light's colour
// of its position, whose every change colours the pad.
TEST_F (PadMenu, ColourItemsColourThePad)
{
    auto& e = open();
    // Holds the lock for this one read only, so it is free again when the editor is called next.
    const auto colourOf = [this] (int pad)
    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        return processor->padTable.pad (pad).colour;
    };
    // An item's id is its index in padMenuColours added to the base, so the order of that table
    // decides which colour an id sets.
    for (size_t i = 0; i < tsr::ui::padMenuColours.size(); ++i)
    {
        e.handlePadMenuResult (9, e.takePadSnapshot (9), Ids::namedColour + (int)i);
        EXPECT_EQ (colourOf (9), tsr::ui::padMenuColours[i].argb) << tsr::ui::padMenuColours[i].name;
        EXPECT_TRUE (padMenu (e, 9).ticked (Ids::namedColour + (int)i));
    }
    e.handlePadMenuResult (9, e.takePadSnapshot (9), Ids::followLight);
    EXPECT_EQ (colourOf (9), 0u);

    // The checks above need no window and have already run when the rest is skipped.
    TSR_SKIP_WITHOUT_WINDOWS(); // the picker opens in the editor's window
    e.addToDesktop (0);
    e.setVisible (true);
    e.handlePadMenuResult (9, e.takePadSnapshot (9), Ids::customColour);
    auto* box = findInside<juce::CallOutBox> (e);
    ASSERT_NE (box, nullptr);
    auto* selector = findInside<juce::ColourSelector> (*box);
    ASSERT_NE (selector, nullptr);
    // The pad was given back to the pad light above, so the picker starts from the light's colour,
    // compared here as fully opaque.
    EXPECT_EQ (selector->getCurrentColour(), tsr::ui::padLightColour (9).withAlpha (1.0f));
    // The selector reports its change through the message queue, so the pad takes the colour only
    // once the posted messages have run.
    selector->setCurrentColour (juce::Colour (0xff102030));
    ASSERT_TRUE (tsr::test::runPostedMessages());
    EXPECT_EQ (colourOf (9), 0xff102030u);
    // Dismissing the box is asynchronous too. The test waits until it has left the editor, for up
    // to 60000 ms, before taking the window away.
    box->dismiss();
    ASSERT_TRUE (
        tsr::test::pumpMessagesUntil ([&] { return findInside<juce::CallOutBox> (e) == nullptr; }, 60000));
    e.removeFromDesktop();
}

TEST_F (PadMenu, TheKeyMenuTunesWithinAnOctaveEachWay)
{
    struct Case
    {
        float from;
        int id;
        float expected;
    };
    // 501 goes up and 504 down, both cut at the octave: 11.5 ends at 12 and -11.95 at -12. 502
    // takes a semitone off 0 but leaves -12 alone, 503 adds 0.1, and 506 brings 3.33 back to 0.
    constexpr std::array<Case, 6> cases{{{11.5f, 501, 12.0f},
                                         {-11.95f, 504, -12.0f},
                                         {0.0f, 503, 0.1f},
                                         {0.0f, 502, -1.0f},
                                         {-12.0f, 502, -12.0f},
                                         {3.33f, 506, 0.0f}}};
    processor->samplerEngine.instrument.store (true);
    processor->samplerEngine.instrumentPad.store (0);
    auto& e = open();
    for (const auto& c : cases)
    {
        // Keys count from 0 here and from 1 in the texts, so index 2 is KEY 3.
        processor->samplerEngine.keyTune[2].store (c.from);
        e.handleKeyMenuResult (2, c.id);
        EXPECT_NEAR (processor->samplerEngine.keyTune[2].load(), c.expected, 1.0e-5f)
            << c.from << " " << c.id;
        EXPECT_TRUE (processor->getStatus().text.startsWith ("KEY 3: "));
    }
    processor->samplerEngine.keyTune[2].store (0.0f);
    MenuItems menu (e.buildKeyMenu (2));
    EXPECT_FALSE (menu.enabled (tsr::ui::KeyMenuIds::resetKey)) << "nothing to reset at 0";
    EXPECT_TRUE (menu.header().startsWith ("KEY 3  -  "));
    EXPECT_TRUE (menu.header().endsWith ("  (A01)"));
    // A quarter of a semitone is enough to enable the reset. The menu is built anew, since the one
    // above was made at 0.
    processor->samplerEngine.keyTune[2].store (0.25f);
    EXPECT_TRUE (MenuItems (e.buildKeyMenu (2)).enabled (tsr::ui::KeyMenuIds::resetKey));

    const auto focus = e.keyTuneFocus (2, false);
    EXPECT_EQ (focus.label, juce::String ("Key 3 tune"));
    EXPECT_EQ (focus.text(), juce::String ("+0.25 st"));
    // The focus takes a position from 0 to 1 rather than semitones, so 1 is the top of the range,
    // +12.
    focus.set (1.0f);
    EXPECT_FLOAT_EQ (processor->samplerEngine.keyTune[2].load(), 12.0f);

    // Leaving is an item of the key's own menu, yet it switches INSTRUMENT off for the whole
    // sampler engine.
    e.handleKeyMenuResult (2, tsr::ui::KeyMenuIds::leave);
    EXPECT_FALSE (processor->samplerEngine.instrument.load());
    EXPECT_EQ (processor->getStatus().text, juce::String ("KEY 3: "));
}

} // namespace
