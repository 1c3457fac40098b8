// The status line and the pad content edits: what each edit changes, what its undo step is
// called, what undo and redo put back, and what the status line says.

#include "EditFixture.h"

#include "engine/model/PadParamTable.h"
#include "processor/PadContentAction.h"
#include "processor/PoolSwapAction.h"
#include "processor/SeqEditAction.h"

#include <array>

namespace
{
namespace LoadState = tsr::LoadState;
using tsr::PadContent;
using tsr::StatusLine;

class PadEditsTest : public tsr::test::EditFixture
{
protected:
    tsr::PadEdits& edits() { return processor->padEdits; }
    int serial() const { return processor->getStatus().serial; }
    int regionEnd (int pad) const { return processor->padTable.row (pad).regionEnd.load(); }
};

TEST_F (PadEditsTest, EveryMessageCountsEvenWhenItsTextRepeats)
{
    EXPECT_EQ (processor->getStatus().text, "");
    EXPECT_EQ (serial(), 0);
    EXPECT_EQ (processor->getStatus().level, 0);

    processor->setStatus ("Copied A01", StatusLine::normal);
    processor->setStatus ("Copied A01", StatusLine::normal);
    processor->setStatus ("Maximum number of banks reached.", StatusLine::warning);

    const auto status = processor->getStatus();
    EXPECT_EQ (status.serial, 3);
    EXPECT_EQ (status.level, 1);
    EXPECT_EQ (status.text, "Maximum number of banks reached.");
    ASSERT_EQ (statuses.size(), 3u);
    EXPECT_EQ (statuses[0].serial, 1);
    EXPECT_EQ (statuses[1].serial, 2);
    EXPECT_EQ (statuses[1].text, statuses[0].text);
}

TEST_F (PadEditsTest, SetPadSampleTakesTheWholeSampleWhenTheEndIsNotAboveTheStart)
{
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        processor->padTable.pad (3).label = "Old label";
    }
    auto asset = memoryAsset (1000);
    edits().setPadSample (3, asset, 200, 100, 2, "Slice to pad", true);

    EXPECT_EQ (history().getUndoDescription(), "Slice to pad");
    EXPECT_EQ (processor->padTable.row (3).regionStart.load(), 200);
    EXPECT_EQ (regionEnd (3), 1000);
    const auto r = record (3);
    EXPECT_EQ (r.label, "");
    EXPECT_EQ (r.slice, 2);
    EXPECT_EQ (r.state, LoadState::loaded);
    EXPECT_EQ (r.asset, asset);
    // The sample is kept for the audio thread, and the pad has its effects.
    EXPECT_NE (processor->samplerEngine.padChain (3), nullptr);

    // Without the open flag the step joins the transaction in progress.
    edits().setPadSample (4, memoryAsset (10), 0, 0, -1, "", false);
    EXPECT_EQ (history().getUndoDescription(), "Slice to pad");
    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (processor->padTable.hasSample (3));
    EXPECT_FALSE (processor->padTable.hasSample (4));
    EXPECT_EQ (record (3).label, "Old label");
}

TEST_F (PadEditsTest, UndoPutsBackThePadsContentAndNothingElse)
{
    auto asset = memoryAsset (2000, "Break");
    edits().setPadSample (0, asset, 100, 1500, 1, "Load Break.wav", true);
    processor->padTable.setLoop (0, 300, 900);
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        auto& r = processor->padTable.pad (0);
        r.label = "Kick";
        r.filePath = "/samples/break.wav";
        r.samplePath = "/samples/break.wav";
        r.colour = 0xff102030;
    }
    const auto before = edits().capturePadContent (0);

    edits().clearPad (0);
    EXPECT_EQ (history().getUndoDescription(), "Clear pad");
    EXPECT_FALSE (processor->padTable.hasSample (0));
    processor->padTable.setParam (0, 0, 7.0f); // an edit of the parameters after the clear
    EXPECT_EQ (serial(), 0) << "clearing a pad sets no status";

    ASSERT_TRUE (history().undo());
    const auto after = edits().capturePadContent (0);
    EXPECT_EQ (after.asset, asset);
    EXPECT_EQ (after.filePath, before.filePath);
    EXPECT_EQ (after.label, "Kick");
    EXPECT_EQ (after.samplePath, before.samplePath);
    EXPECT_EQ (after.slice, 1);
    EXPECT_EQ (after.state, LoadState::loaded);
    EXPECT_EQ (after.regionStart, 100);
    EXPECT_EQ (after.regionEnd, 1500);
    EXPECT_EQ (after.loopStart, 300);
    EXPECT_EQ (after.loopEnd, 900);
    EXPECT_EQ (processor->padTable.param (0, 0), 7.0f) << "parameters are not part of the step";
    EXPECT_EQ (record (0).colour, 0xff102030u) << "nor is the colour";

    ASSERT_TRUE (history().redo());
    EXPECT_FALSE (processor->padTable.hasSample (0));
    EXPECT_EQ (record (0).label, "");
}

TEST_F (PadEditsTest, CopySoundToPadCopiesTheParametersOutsideItsStep)
{
    auto source = memoryAsset (800);
    edits().setPadSample (0, source, 0, 800, -1, "Load a", true);
    processor->padTable.setParam (0, 0, 5.0f);
    processor->padTable.moveChainSlot (0, 0, 9);
    auto target = memoryAsset (300);
    edits().setPadSample (17, target, 10, 200, -1, "Load b", true);

    edits().copySoundToPad (0, 17);
    EXPECT_EQ (history().getUndoDescription(), "Copy sound to pad");
    EXPECT_EQ (processor->getStatus().text, "Sound of A01 copied to B02");
    EXPECT_EQ (processor->getStatus().level, 0);
    EXPECT_EQ (record (17).asset, source);
    EXPECT_EQ (processor->padTable.param (17, 0), 5.0f);
    EXPECT_EQ (processor->padTable.row (17).chainOrder.load(), 0x0987654321ull);

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (record (17).asset, target);
    EXPECT_EQ (processor->padTable.row (17).regionStart.load(), 10);
    EXPECT_EQ (regionEnd (17), 200);
    EXPECT_EQ (processor->padTable.param (17, 0), 5.0f);
    EXPECT_EQ (processor->padTable.row (17).chainOrder.load(), 0x0987654321ull);

    // Onto itself, or from an empty pad: nothing, not even a status.
    const int serialBefore = serial();
    const int stepsBefore = history().getUndoDescriptions().size();
    edits().copySoundToPad (0, 0);
    edits().copySoundToPad (40, 0);
    EXPECT_EQ (serial(), serialBefore);
    EXPECT_EQ (history().getUndoDescriptions().size(), stepsBefore);
}

TEST_F (PadEditsTest, PasteBringsTheLabelColourAndRowAndUndoesOnlyTheContent)
{
    edits().pastePad (5); // nothing copied yet
    EXPECT_FALSE (history().canUndo());

    auto asset = memoryAsset (500);
    edits().setPadSample (1, asset, 0, 0, -1, "Load x", true);
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        processor->padTable.pad (1).label = "Snare";
        processor->padTable.pad (1).colour = 0xff00ff00;
    }
    processor->padTable.setParam (1, 1, 0.25f);
    edits().copyPad (1);
    EXPECT_EQ (processor->getStatus().text, "Copied A02");
    EXPECT_EQ (history().getUndoDescription(), "Load x") << "copying records nothing";

    edits().pastePad (34);
    EXPECT_EQ (history().getUndoDescription(), "Paste pad");
    EXPECT_EQ (processor->getStatus().text, "Pasted into C03");
    EXPECT_EQ (record (34).label, "Snare");
    EXPECT_EQ (record (34).colour, 0xff00ff00u);
    EXPECT_EQ (record (34).asset, asset);
    EXPECT_EQ (processor->padTable.param (34, 1), 0.25f);

    ASSERT_TRUE (history().undo());
    EXPECT_EQ (record (34).asset, nullptr);
    EXPECT_EQ (record (34).label, "");
    EXPECT_EQ (record (34).colour, 0xff00ff00u);
    // Pasting does not use up the clipboard.
    edits().pastePad (35);
    EXPECT_EQ (record (35).asset, asset);
}

TEST_F (PadEditsTest, ColoursAndBanks)
{
    struct ColourCase
    {
        juce::uint32 given, stored;
    };
    constexpr std::array<ColourCase, 4> colours{{
        {0x00ffffff, 0},
        {0x80112233, 0xff112233},
        {0x01000000, 0xff000000},
        {0xff445566, 0xff445566},
    }};
    for (const auto& c : colours)
    {
        edits().setPadColour (7, c.given);
        EXPECT_EQ (record (7).colour, c.stored) << std::hex << c.given;
    }
    EXPECT_FALSE (history().canUndo());

    processor->padTable.setNumBanks (25);
    EXPECT_TRUE (edits().addBank());
    EXPECT_EQ (processor->padTable.getNumBanks(), 26);
    EXPECT_EQ (processor->getStatus().text, "Bank Z created");
    EXPECT_EQ (processor->getStatus().level, 0);
    EXPECT_FALSE (edits().addBank());
    EXPECT_EQ (processor->getStatus().text, "Maximum number of banks reached.");
    EXPECT_EQ (processor->getStatus().level, 1);
    EXPECT_EQ (processor->padTable.getActiveBank(), 0);
}

TEST_F (PadEditsTest, SampleSettingsComeFromTheSliceStore)
{
    auto asset = memoryAsset (100, "loop");
    processor->sliceStore.setTune ("unsaved:loop", 2.0f, 50.0f);
    processor->sliceStore.setBpmFactor ("unsaved:loop", 2.0f);
    edits().setPadSample (0, asset, 0, 0, -1, "Load loop", true);
    EXPECT_FLOAT_EQ (asset->tune.load(), 2.5f);
    EXPECT_FLOAT_EQ (asset->tempoFactor.load(), 2.0f);

    edits().setSampleBpmFactor (asset.get(), -1.0f);
    EXPECT_FLOAT_EQ (asset->tempoFactor.load(), 1.0f);
    EXPECT_EQ (processor->sliceStore.bpmFactors.count ("unsaved:loop"), 0u);
    EXPECT_EQ (history().getUndoDescription(), "Load loop") << "tempo factors are not undoable";
}

TEST_F (PadEditsTest, PlayCommandsReachTheQueueUntilItIsFull)
{
    EXPECT_FALSE (edits().auditionSample (nullptr, 0, 10));
    auto asset = memoryAsset (100);
    EXPECT_TRUE (edits().auditionSample (asset, 0, 50));
    int accepted = 1;
    while (edits().padNoteOn (3, 0.5f, 1))
        ++accepted;
    EXPECT_EQ (accepted, 511);
    EXPECT_FALSE (edits().padNoteOff (3, 1));
}

TEST (SeqEditUnits, OneUnitPer64WordsPlusOne)
{
    tsr::TSRProcessor processor;
    tsr::SeqSnapshot before, after;
    before.lanes.push_back ({0, std::vector<tsr::PatternWord> (70, 0)});
    after.lanes.push_back ({0, std::vector<tsr::PatternWord> (60, 0)});
    EXPECT_EQ (tsr::SeqEditAction (processor, before, after).getSizeInUnits(), 3);
    EXPECT_EQ (tsr::PoolSwapAction (processor, 1, 2).getSizeInUnits(), 1);
    EXPECT_EQ (tsr::PadContentAction (processor, 0, {}, {}).getSizeInUnits(), 1);
}

} // namespace
