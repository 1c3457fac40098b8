// The editor's services for pads and sample slots: selection across banks, the FX target and
// its name, the INSTRUMENT key names, the badges, the learn target and slot presses.
#include "PadTestSupport.h"

#include <algorithm>

namespace
{
using namespace tsr;
using PadServicesTest = tsr::test::EditorFixture;

TEST_F (PadServicesTest, SelectPadChangesTheBankOnlyWhenItExists)
{
    auto& editor = open();
    struct Case
    {
        int banks, pad, selected, shownBank;
    };
    for (const auto c : {Case{2, 37, 37, 0}, Case{3, 37, 37, 2}, Case{2, -5, 0, 0}, Case{2, 999, 415, 0}})
    {
        processor->padTable.setNumBanks (c.banks);
        processor->padTable.setActiveBank (0);
        editor.selectPad (c.pad);
        EXPECT_EQ (editor.selectedPad(), c.selected) << c.pad;
        EXPECT_EQ (processor->padTable.getActiveBank(), c.shownBank) << c.pad;
    }
}

// The pad info strip and the page's title band ("PAD A07" on the PAD page) are painted on the
// chassis: selecting a pad asks for both at once, and, coming back from a sample slot, for the
// whole page, whose FX chain changes with it.
TEST_F (PadServicesTest, SelectPadRepaintsTheInfoStripAndThePageTitleAtOnce)
{
    auto& editor = open();
    editor.setVisible (true);
    tsr::test::fillSlot (*processor, 0, "kick");
    const auto& areas = editor.getLayoutAreas();
    const auto info = areas[TSREditor::padInfoBlock];
    const auto page = areas[TSREditor::pageBlock];
    auto& counter = tsr::test::RepaintCounter::attach (editor.getChassis());
    const auto asked = [&] (juce::Rectangle<int> r) {
        return std::any_of (counter.areas.begin(), counter.areas.end(),
                            [&] (auto a) { return a.contains (r); });
    };
    for (const bool fromSlot : {false, true})
    {
        if (fromSlot)
            editor.pressSampleSlot (0);
        counter.areas.clear();
        editor.selectPad (fromSlot ? 3 : 6);
        EXPECT_TRUE (asked (info)) << fromSlot;
        EXPECT_TRUE (asked (page.withHeight (26))) << fromSlot;
        EXPECT_EQ (asked (page), fromSlot);
    }
}

TEST_F (PadServicesTest, FxChainFollowsTheSlotUntilAPadIsClicked)
{
    auto& editor = open();
    editor.showPage (1); // on the FX page a slot press only retargets the chain
    tsr::test::fillSlot (*processor, 0, "kick");
    EXPECT_EQ (editor.fxChainName(), "PAD A01");
    editor.pressSampleSlot (0);
    EXPECT_EQ (editor.fxChain(), 416);
    EXPECT_EQ (editor.fxChainName(), "SAMPLE A01");
    EXPECT_TRUE (processor->getStatus().text.startsWith ("SAMPLE A01 kick: FX now edits its chain"));
    processor->sampleBanks.setSlot (0, {}); // the sample was removed
    EXPECT_EQ (editor.fxChain(), 0);
    tsr::test::fillSlot (*processor, 0, "kick");
    editor.selectPad (6);
    EXPECT_EQ (editor.fxChainName(), "PAD A07");
}

TEST_F (PadServicesTest, InstrumentKeysAreNamedWithTheirTune)
{
    auto& editor = open();
    auto& engine = processor->samplerEngine;
    EXPECT_EQ (editor.instrumentKeyLabel (3), "") << "INSTRUMENT mode off";
    engine.instrument.store (true);
    engine.instrumentPad.store (0);
    processor->padTable.setParam (0, 27, 60.0f);
    struct Case
    {
        int octave;
        float tune;
        const char* label;
    };
    for (const auto c : {Case{0, 0.0f, "D#5"}, Case{-5, 0.0f, "D#0"}, Case{0, -0.1f, "D#5 -10 ct"},
                         Case{0, 0.25f, "D#5 +25 ct"}, Case{0, 0.003f, "D#5"}})
    {
        engine.instrumentOct.store (c.octave);
        engine.keyTune[3].store (c.tune);
        EXPECT_EQ (editor.instrumentKeyLabel (3), c.label);
    }
    engine.instrument.store (false);
}

TEST_F (PadServicesTest, BulkLearnBadgesThePositionInEveryBankWithChannelBanks)
{
    auto& editor = open();
    auto& mapping = processor->midiMapping;
    mapping.bulkLearnPad.store (4);
    EXPECT_EQ (editor.padBadge (4), "HIT NEXT");
    EXPECT_EQ (editor.padBadge (20), "");
    mapping.channelSelectsBank.store (true);
    EXPECT_EQ (editor.padBadge (20), "HIT NEXT");
    EXPECT_EQ (editor.padBadge (5), "");
    mapping.bulkLearnPad.store (-1);
    EXPECT_EQ (editor.padBadge (4), "");
}

TEST_F (PadServicesTest, LearnTargetOnlyWhileAParameterLearnWaits)
{
    auto& editor = open();
    auto& mapping = processor->midiMapping;
    MidiMapping::Target target;
    target.kind = MidiMapping::TargetKind::padParam;
    target.index = 12;
    mapping.startBindingLearn (target, MidiMapping::Mode::absolute);
    EXPECT_TRUE (editor.isMidiLearnTarget (12));
    EXPECT_FALSE (editor.isMidiLearnTarget (13));
    mapping.cancelLearn();
    EXPECT_FALSE (editor.isMidiLearnTarget (12));

    // A pad-note learn or a bulk learn later names no parameter, whatever word was last learned.
    mapping.startPadNoteLearn (3);
    EXPECT_FALSE (editor.isMidiLearnTarget (12));
    mapping.cancelLearn();
    mapping.startBulkPadNoteLearn (0);
    EXPECT_FALSE (editor.isMidiLearnTarget (12));
    mapping.cancelLearn();
}

TEST_F (PadServicesTest, SlotPressesActByState)
{
    auto& editor = open();
    tsr::test::fillSlot (*processor, 1, "snare", tsr::LoadState::loading);
    editor.pressSampleSlot (1);
    EXPECT_EQ (processor->getStatus().text, "A02 is still loading.");
    EXPECT_EQ (machine.openChoosers(), 0);

    editor.pressSampleSlot (2); // empty: choose files into it
    ASSERT_EQ (machine.openChoosers(), 1);
    EXPECT_EQ (machine.chooserRequests().back().title, "Load a sample into A03");

    tsr::test::fillSlot (*processor, 3, "snare", LoadState::fileMissing);
    editor.pressSampleSlot (3); // missing: relink it, replacing the open chooser
    EXPECT_EQ (machine.openChoosers(), 1);
    EXPECT_EQ (machine.chooserRequests().back().title, "Locate snare.wav");

    tsr::test::fillSlot (*processor, 4, "hat");
    editor.showPage (0);
    editor.pressSampleSlot (4);
    EXPECT_TRUE (editor.getSampleEditor().isVisible()) << "off the FX page the sample opens";
    EXPECT_TRUE (processor->getStatus().text.startsWith ("SAMPLE A05 hat: cut it in CHOP"));
}
} // namespace
