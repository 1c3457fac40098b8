// The status line and the pad content edits: what each edit changes, what its undo step is
// called, what undo and redo put back, and what the status line says.

#include "EditFixture.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"
#include "processor/PadContentAction.h"
#include "processor/PoolSwapAction.h"
#include "processor/SeqEditAction.h"

#include <array>
#include <tuple>

namespace
{
namespace LoadState = tsr::LoadState;
using tsr::PadContent;
using tsr::StatusLine;

// The helpers look the processor up on every call rather than keeping a reference, because one
// test replaces the processor in mid-run. regionEnd reads an atomic of the pad's row, so it needs
// no table lock.
class PadEditsTest : public tsr::test::EditFixture
{
protected:
    tsr::PadEdits& edits() { return processor->padEdits; }
    // The serial starts at 0 and goes up by one with each message, so an unchanged serial proves
    // that an edit set no status, even one repeating the text already shown.
    int serial() const { return processor->getStatus().serial; }
    int regionEnd (int pad) const { return processor->padTable.row (pad).regionEnd.load(); }
};

// Two identical messages in a row must still reach the listener as two entries. Only the serial
// tells them apart, so it has to advance even when text and level stay the same.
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
    // An assert, because the lines below index into the list and would read past its end if
    // messages had been merged.
    ASSERT_EQ (statuses.size(), 3u);
    EXPECT_EQ (statuses[0].serial, 1);
    EXPECT_EQ (statuses[1].serial, 2);
    EXPECT_EQ (statuses[1].text, statuses[0].text);
}

TEST_F (PadEditsTest, SetPadSampleTakesTheWholeSampleWhenTheEndIsNotAboveTheStart)
{
    {
        // The label is a plain field of the pad record, so it is written under the table's lock.
        // The inner block lets go of the lock before the edit runs.
        const juce::ScopedLock sl (processor->padTable.getLock());
        processor->padTable.pad (3).label = "Old label";
    }
    auto asset = memoryAsset (1000);
    // The end, 100, lies below the start, 200, so the end becomes the sample's length, 1000, while
    // the start stays at 200. The last argument opens a new transaction under the given name.
    edits().setPadSample (3, asset, 200, 100, 2, "Slice to pad", true);

    EXPECT_EQ (history().getUndoDescription(), "Slice to pad");
    EXPECT_EQ (processor->padTable.row (3).regionStart.load(), 200);
    EXPECT_EQ (regionEnd (3), 1000);
    const auto r = record (3);
    // Setting a sample drops the pad's earlier label. The undo further down has to bring "Old
    // label" back.
    EXPECT_EQ (r.label, "");
    EXPECT_EQ (r.slice, 2);
    EXPECT_EQ (r.state, LoadState::loaded);
    EXPECT_EQ (r.asset, asset);
    // The sample is kept for the audio thread, and the pad has its effects.
    EXPECT_NE (processor->samplerEngine.padChain (3), nullptr);

    // Without the open flag the step joins the transaction in progress.
    edits().setPadSample (4, memoryAsset (10), 0, 0, -1, "", false);
    EXPECT_EQ (history().getUndoDescription(), "Slice to pad");
    // One undo empties both pads, since the second edit joined the first one's transaction and
    // left its name alone.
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
    // Taken once the loop, label and paths are in place, so it holds the state that the clear is
    // about to remove and the undo must restore.
    const auto before = edits().capturePadContent (0);

    edits().clearPad (0);
    EXPECT_EQ (history().getUndoDescription(), "Clear pad");
    EXPECT_FALSE (processor->padTable.hasSample (0));
    // This write goes straight to the table and not through the history. If the clear step also
    // stored parameters, its undo would overwrite the 7 with the older value.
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

    // Redo has to clear the pad a second time from the restored state, label included.
    ASSERT_TRUE (history().redo());
    EXPECT_FALSE (processor->padTable.hasSample (0));
    EXPECT_EQ (record (0).label, "");
}

// A02 holds its own sample tuned down and panned right, in its own colour; A01's sound, tuned
// up and quieter in another colour and effect order, is pasted or copied onto it. The one step
// takes A02's whole pad: its undo gives back everything the copy changed (for a paste the
// colour too), its redo the copied values again.
TEST_F (PadEditsTest, PasteAndCopySoundAreUndoneWithTheParametersOrderAndColour)
{
    // Looked up by ID, so the test does not depend on the order of the parameter table.
    const int tune = tsr::paramIndexForId ("tune");
    const int volume = tsr::paramIndexForId ("volume");
    const int pan = tsr::paramIndexForId ("pan");
    struct Case
    {
        const char* name;
        bool paste; // else "Copy sound to pad"
        const char* step;
        const char* label;   // on A02 after the step
        juce::uint32 colour; // on A02 after the step
    };
    constexpr std::array<Case, 2> cases{{
        {"paste", true, "Paste pad", "Kick", 0xff00ff00u},
        {"copy sound", false, "Copy sound to pad", "", 0xff0000ffu},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a new processor, so no pad, parameter or undo step is left over from the
        // one before. The table reference has to be taken after this line, as the old table goes
        // away with its processor.
        processor = std::make_unique<tsr::TSRProcessor>();
        auto& table = processor->padTable;
        auto kick = memoryAsset (800, "kick");
        auto snare = memoryAsset (600, "snare");
        edits().setPadSample (0, kick, 0, 800, -1, "Load kick", true);
        edits().setPadSample (1, snare, 100, 500, -1, "Load snare", true);
        table.setParam (0, tune, 7.0f);
        table.setParam (0, volume, -6.0f);
        // Moves the first effect to the last of ten places. The order word holds one effect per
        // hex digit, lowest digit first, so the order 1, 2 … 9, 0 reads as 0x0987654321.
        table.moveChainSlot (0, 0, 9);
        table.setParam (1, tune, -5.0f);
        table.setParam (1, pan, 1.0f);
        {
            const juce::ScopedLock sl (table.getLock());
            table.pad (0).label = "Kick";
            table.pad (0).colour = 0xff00ff00u;
            table.pad (1).label = "Snare";
            table.pad (1).colour = 0xff0000ffu;
        }
        // Tune, volume, pan, the effect order and the colour of A02.
        const auto padOf = [&table, tune, volume, pan, this]
        {
            // The lambda reads the table anew at each call, so one helper serves before the step,
            // after it, after undo and after redo.
            return std::make_tuple (table.param (1, tune), table.param (1, volume), table.param (1, pan),
                                    table.row (1).chainOrder.load(), record (1).colour);
        };
        // Volume was never set on A02, so 0 is its default, and its effect order is still the
        // initial one.
        const auto own = std::make_tuple (-5.0f, 0.0f, 1.0f, tsr::ChainOrder::identityWord, 0xff0000ffu);
        // A01's pan was never touched, yet its default 0 must replace A02's 1: the copy takes
        // every one of these values, not just the changed ones. The colour depends on the case: a
        // paste brings A01's, while copying the sound leaves A02's own.
        const auto copied = std::make_tuple (7.0f, -6.0f, 0.0f, 0x0987654321ull, c.colour);
        ASSERT_EQ (padOf(), own);

        if (c.paste)
        {
            // A paste reads the clipboard and so needs the copy first. Copying the sound goes from
            // pad to pad directly.
            edits().copyPad (0);
            edits().pastePad (1);
        }
        else
            edits().copySoundToPad (0, 1);
        EXPECT_EQ (history().getUndoDescription(), c.step);
        EXPECT_EQ (record (1).asset, kick);
        EXPECT_EQ (record (1).label, c.label);
        EXPECT_EQ (padOf(), copied);

        ASSERT_TRUE (history().undo());
        EXPECT_EQ (record (1).asset, snare);
        EXPECT_EQ (record (1).label, "Snare");
        EXPECT_EQ (table.row (1).regionStart.load(), 100);
        EXPECT_EQ (regionEnd (1), 500);
        EXPECT_EQ (padOf(), own) << "A02's own tune, volume, pan, order and colour";

        ASSERT_TRUE (history().redo());
        EXPECT_EQ (record (1).asset, kick);
        EXPECT_EQ (record (1).label, c.label);
        EXPECT_EQ (padOf(), copied);
    }

    // Onto itself, or from an empty pad: nothing, not even a status.
    const int serialBefore = serial();
    const int stepsBefore = history().getUndoDescriptions().size();
    // Pad 0 does hold a sample here, so the call does nothing purely because source and target are
    // the same.
    edits().copySoundToPad (0, 0);
    edits().copySoundToPad (40, 0);
    EXPECT_EQ (serial(), serialBefore);
    EXPECT_EQ (history().getUndoDescriptions().size(), stepsBefore);
}

TEST_F (PadEditsTest, PasteStartsWithACopy)
{
    // With an empty clipboard the paste returns without recording a step.
    edits().pastePad (5); // nothing copied yet
    EXPECT_FALSE (history().canUndo());
    edits().setPadSample (1, memoryAsset (500), 0, 0, -1, "Load x", true);
    edits().copyPad (1);
    EXPECT_EQ (processor->getStatus().text, "Copied A02");
    EXPECT_EQ (history().getUndoDescription(), "Load x") << "copying records nothing";
    // Pads count from 0 with 16 to a bank: 34 is 2 × 16 + 2, the third pad of the third bank,
    // hence C03.
    edits().pastePad (34);
    EXPECT_EQ (processor->getStatus().text, "Pasted into C03");
    EXPECT_EQ (processor->getStatus().level, 0);
    // Pasting does not use up the clipboard.
    edits().pastePad (35);
    EXPECT_NE (record (35).asset, nullptr);
}

TEST_F (PadEditsTest, ColoursAndBanks)
{
    struct ColourCase
    {
        // Any alpha other than 0 is raised to fully opaque, so 0x80112233 is stored as 0xff112233.
        // Alpha 0 stores plain 0 whatever the other digits say, which keeps it distinct from
        // opaque black, 0xff000000.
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
    // Four colour changes have been made by now and none of them left an undo step.
    EXPECT_FALSE (history().canUndo());

    // One bank short of the limit of 26, so the first addBank succeeds with the letter Z and the
    // second is refused with a warning.
    processor->padTable.setNumBanks (25);
    EXPECT_TRUE (edits().addBank());
    EXPECT_EQ (processor->padTable.getNumBanks(), 26);
    EXPECT_EQ (processor->getStatus().text, "Bank Z created");
    EXPECT_EQ (processor->getStatus().level, 0);
    EXPECT_FALSE (edits().addBank());
    EXPECT_EQ (processor->getStatus().text, "Maximum number of banks reached.");
    EXPECT_EQ (processor->getStatus().level, 1);
    // Adding a bank does not switch to it.
    EXPECT_EQ (processor->padTable.getActiveBank(), 0);
}

TEST_F (PadEditsTest, SampleSettingsComeFromTheSliceStore)
{
    auto asset = memoryAsset (100, "loop");
    // A sample without a file is kept in the store under "unsaved:" and its name. Two semitones
    // and 50 cents make the 2.5 expected on the asset.
    processor->sliceStore.setTune ("unsaved:loop", 2.0f, 50.0f);
    processor->sliceStore.setBpmFactor ("unsaved:loop", 2.0f);
    edits().setPadSample (0, asset, 0, 0, -1, "Load loop", true);
    EXPECT_FLOAT_EQ (asset->tune.load(), 2.5f);
    EXPECT_FLOAT_EQ (asset->tempoFactor.load(), 2.0f);

    // A factor that is not positive, here -1, puts the asset back to 1 and removes the store's
    // entry instead of saving the value.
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
    // Starts at 1 for the audition just accepted. The refused null sample is not counted.
    int accepted = 1;
    while (edits().padNoteOn (3, 0.5f, 1))
        ++accepted;
    // One audition and 510 notes fit before the first refusal. The exact number relies on nothing
    // taking commands out of the queue while the loop runs.
    EXPECT_EQ (accepted, 511);
    // Note-offs share the queue with the other commands, so a full queue refuses them as well.
    EXPECT_FALSE (edits().padNoteOff (3, 1));
}

TEST (SeqEditUnits, OneUnitPer64WordsPlusOne)
{
    tsr::TSRProcessor processor;
    tsr::SeqSnapshot before, after;
    before.lanes.push_back ({0, std::vector<tsr::PatternWord> (70, 0)});
    after.lanes.push_back ({0, std::vector<tsr::PatternWord> (60, 0)});
    // The words of both snapshots are added before dividing: 70 + 60 = 130, which holds two whole
    // 64s, plus one gives 3. Dividing each snapshot separately would give only 1 + 0 + 1 = 2.
    EXPECT_EQ (tsr::SeqEditAction (processor, before, after).getSizeInUnits(), 3);
    EXPECT_EQ (tsr::PoolSwapAction (processor, 1, 2).getSizeInUnits(), 1);
    EXPECT_EQ (tsr::PadContentAction (processor, 0, {}, {}).getSizeInUnits(), 1);
}

} // namespace
