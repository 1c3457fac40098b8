// RESAMPLE, EXPORT and COLLECT driven through the processor as the editor would: the files
// they write (judged by the RIFF walk and soxi), the pads and slots they change, the status
// line they leave, and jobs that are refused, cancelled or outlived by their processor.

#include "FileJudges.h"
#include "ProcessorJobFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsr
{
namespace project_jobs_test
{
using test::pumpMessagesUntil;
using test::RiffWave;
using test::row;
using test::writeSine;

using ProjectJobsTest = test::ProcessorJobFixture;

TEST_F (ProjectJobsTest, ExportWritesTheChosenFormat)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.5));
    processor->exportPad (0, root.file ("out/tone export.aif"), 48000.0, 16, false);
    const auto status = waitForJob();
    EXPECT_EQ (status.text, "Exported tone export.wav");
    EXPECT_EQ (status.level, 0);

    const auto file = root.file ("out/tone export.wav");
    const auto wave = RiffWave::read (file);
    ASSERT_TRUE (wave.valid);
    EXPECT_EQ (wave.sampleRate, 48000);
    EXPECT_EQ (wave.bitsPerSample, 16);
    EXPECT_EQ (wave.channels, 2);
    EXPECT_TRUE (wave.metadataChunks().isEmpty());
#if ! JUCE_WINDOWS
    EXPECT_EQ (test::ToolRun::of ({"soxi", "-r", file.getFullPathName()}, true).output.trim(), "48000");
    EXPECT_EQ (test::ToolRun::of ({"soxi", "-e", file.getFullPathName()}, true).output.trim(), "Signed Integer PCM");
#endif

    processor->exportPad (1, root.file ("out/empty.wav"), 0.0, 24, false);
    EXPECT_EQ (processor->getStatus().text, "Nothing to export on A02");
    EXPECT_EQ (processor->getStatus().level, 1);
    EXPECT_FALSE (processor->getJobState().busy.load());
}

// A long reverb is heard in the wet export only: dry leaves out every chain.
TEST_F (ProjectJobsTest, DryExportLeavesOutTheEffects)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.3));
    processor->padTable.setParam (0, row ("rev_on"), 1.0f);
    processor->padTable.setParam (0, row ("dly_on"), 1.0f);

    processor->exportPad (0, root.file ("wet.wav"), 44100.0, 32, false);
    waitForJob();
    processor->exportPad (0, root.file ("dry.wav"), 44100.0, 32, true);
    waitForJob();
    const auto wet = RiffWave::read (root.file ("wet.wav"));
    const auto dry = RiffWave::read (root.file ("dry.wav"));
    ASSERT_TRUE (wet.valid && dry.valid);
    EXPECT_LT (dry.data.size(), (size_t)(0.45 * 44100 * 8));
    EXPECT_GT (wet.data.size(), dry.data.size() + (size_t)(0.3 * 44100 * 8));
}

// An export that cannot be written leaves the user's old file as it was and says why.
TEST_F (ProjectJobsTest, FailedExportKeepsTheOldFileAndReportsIt)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 2.0));
    const auto target = root.file ("out/keep.wav");
    writeSine (target, 220.0, 0.1);
    juce::MemoryBlock before;
    target.loadFileAsData (before);

    StatusLine::Message status;
    {
        test::WriteFailure failure (target, 32 * 1024);
        processor->exportPad (0, target, 44100.0, 24, false);
        status = waitForJob();
    }
#if JUCE_WINDOWS
    EXPECT_EQ (status.text, "Export failed: Cannot write " + target.getFullPathName());
#else
    EXPECT_EQ (status.text, "Export failed: Write failed.");
#endif
    EXPECT_EQ (status.level, 1);
    juce::MemoryBlock after;
    target.loadFileAsData (after);
    EXPECT_TRUE (before == after);
    EXPECT_EQ (test::filesBeside (target.getParentDirectory(), "keep.wav").size(), 0);
}

TEST_F (ProjectJobsTest, ResampleSavesUnderDocumentsAndFillsTheTargetPad)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.5));
    // The target's parameters and effect order go back to defaults, within the undo step.
    processor->padTable.setParam (1, row ("tune"), 7.0f);
    processor->padTable.setParam (1, row ("rev_on"), 1.0f);
    processor->padTable.moveChainSlot (1, 0, 9);
    const auto order = processor->padTable.row (1).chainOrder.load();
    ASSERT_NE (order, ChainOrder::identityWord);
    processor->resamplePad (0, 1);
    EXPECT_EQ (processor->getJobName(), "Resampling A01");
    const auto status = waitForJob();
    EXPECT_EQ (status.text, "Resampled A01 -> A02");
    EXPECT_EQ (status.level, 0);

    const auto renders = root.file ("Documents/ovrix Tessara/Renders");
    const auto files = renders.findChildFiles (juce::File::findFiles, false, "*.wav");
    ASSERT_EQ (files.size(), 1);
    // "tone resampled " and the local time as YYYYmmdd-HHMMSS.
    const auto name = files[0].getFileNameWithoutExtension();
    EXPECT_TRUE (name.startsWith ("tone resampled ")) << name;
    const auto stamp = name.fromFirstOccurrenceOf ("tone resampled ", false, false);
    EXPECT_EQ (stamp.length(), 15);
    EXPECT_EQ (stamp[8], '-');
    EXPECT_TRUE (stamp.removeCharacters ("-").containsOnly ("0123456789")) << stamp;
    const auto wave = RiffWave::read (files[0]);
    EXPECT_EQ (wave.formatTag, 3);
    EXPECT_EQ (wave.bitsPerSample, 32);
    EXPECT_EQ (wave.sampleRate, 44100);

    SampleAsset::Ptr placed;
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        placed = processor->padTable.pad (1).asset;
    }
    ASSERT_NE (placed, nullptr);
    EXPECT_EQ (placed->name, "tone RS");
    EXPECT_TRUE (placed->rendered);
    EXPECT_EQ (placed->file, files[0]);
    EXPECT_EQ (processor->assetPool.findCached (files[0]), placed);
    EXPECT_EQ (processor->padTable.param (1, row ("tune")), 0.0f);
    EXPECT_TRUE (processor->padTable.hasSample (1));

    // One undo step puts the pad and the pool slot the saved render took back as they were.
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Resample");
    const int slot = processor->sampleBanks.findSlotByPath (files[0].getFullPathName());
    EXPECT_GE (slot, 0);
    EXPECT_EQ (processor->padTable.row (1).chainOrder.load(), ChainOrder::identityWord);
    processor->getUndoManager().undo();
    EXPECT_FALSE (processor->padTable.hasSample (1));
    EXPECT_EQ (processor->sampleBanks.findSlotByPath (files[0].getFullPathName()), -1);
    EXPECT_EQ (processor->padTable.param (1, row ("tune")), 7.0f);
    EXPECT_EQ (processor->padTable.param (1, row ("rev_on")), 1.0f);
    EXPECT_EQ (processor->padTable.row (1).chainOrder.load(), order);
    processor->getUndoManager().redo();
    EXPECT_EQ (processor->padTable.param (1, row ("tune")), 0.0f);
    EXPECT_EQ (processor->padTable.row (1).chainOrder.load(), ChainOrder::identityWord);
    EXPECT_TRUE (processor->padTable.hasSample (1));

    processor->resamplePad (5, 6);
    EXPECT_EQ (processor->getStatus().text, "Nothing to resample on A06");
    EXPECT_EQ (processor->getStatus().level, 1);
}

// Documents cannot take the file: the render still goes on the target, unsaved, and the status
// says so at level 1.
TEST_F (ProjectJobsTest, ResampleThatCannotBeSavedStillFillsThePad)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.5));
    root.file ("Documents").replaceWithText ("a file where the folder should be");
    processor->resamplePad (0, 2);
    const auto status = waitForJob();
    EXPECT_EQ (status.text, "Resampled A01 -> A03 - not saved to disk: Cannot create folder "
                                + root.file ("Documents/ovrix Tessara/Renders").getFullPathName());
    EXPECT_EQ (status.level, 1);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Resample");
    {
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        for (int slot = 0; slot < SampleBankTable::numSlots; ++slot)
            EXPECT_EQ (processor->sampleBanks.slot (slot).state, LoadState::empty) << "slot " << slot;
    }
    const juce::ScopedLock sl (processor->padTable.getLock());
    ASSERT_NE (processor->padTable.pad (2).asset, nullptr);
    EXPECT_EQ (processor->padTable.pad (2).asset->file, juce::File());
}

// The pad chosen when the job starts is filled while it runs. The job's result waits for the
// message thread, which the test holds meanwhile: a sample is put on A02, with a setting of its
// own, and a file starts loading onto A03. Both pads keep what the user gave them; the render
// takes A04.
TEST_F (ProjectJobsTest, ResampleLeavesPadsFilledWhileItRan)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.3));
    processor->resamplePad (0, 1);
    const auto dropped = putOnPad (1, writeSine (root.file ("in/drop.wav"), 220.0, 0.2));
    processor->padTable.setParam (1, row ("tune"), 5.0f);
    const auto loading = writeSine (root.file ("in/loading.wav"), 330.0, 0.2);
    processor->padLoader.loadFileToPad (loading, 2);

    const auto renderedOn = [this]
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        for (int pad = 1; pad < PadTable::padsPerBank; ++pad)
            if (const auto& asset = processor->padTable.pad (pad).asset; asset != nullptr && asset->rendered)
                return pad;
        return -1;
    };
    ASSERT_TRUE (pumpMessagesUntil (
        [&] {
            return !processor->getJobState().busy.load() && processor->padTable.hasSample (2) &&
                   renderedOn() >= 0;
        },
        30000));
    EXPECT_EQ (renderedOn(), 3);
    EXPECT_EQ (padFile (2), loading.getFullPathName());
    EXPECT_EQ (processor->padTable.param (1, row ("tune")), 5.0f);
    const juce::ScopedLock sl (processor->padTable.getLock());
    EXPECT_EQ (processor->padTable.pad (1).asset, dropped);
}

// No free pad is left when the job ends: the render stays in Renders, and the status says so.
TEST_F (ProjectJobsTest, ResampleWithoutAFreePadKeepsTheRenderInRenders)
{
    processor->padTable.setNumBanks (1);
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.3));
    processor->resamplePad (0, 1);
    const auto other = writeSine (root.file ("in/other.wav"), 220.0, 0.1);
    for (int pad = 1; pad < PadTable::padsPerBank; ++pad)
        putOnPad (pad, other);

    const auto status = waitForJob();
    const auto files =
        root.file ("Documents/ovrix Tessara/Renders").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (status.text,
               "Resampled A01 - no free pad: the render is kept in Renders as " + files[0].getFileName());
    EXPECT_EQ (status.level, 1);
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    for (int pad = 1; pad < PadTable::padsPerBank; ++pad)
        EXPECT_EQ (padFile (pad), other.getFullPathName()) << pad;
}

TEST_F (ProjectJobsTest, HotResampleNotesTheGainThatAvoidedClipping)
{
    putOnPad (0, writeSine (root.file ("in/tone.wav"), 440.0, 0.5, 0.9f));
    processor->padTable.setParam (0, row ("volume"), 12.0f);
    processor->resamplePad (0, 1);
    const auto status = waitForJob();
    EXPECT_TRUE (status.text.startsWith ("Resampled A01 -> A02 (-")) << status.text;
    EXPECT_TRUE (status.text.endsWith (" dB to avoid clipping)")) << status.text;
}

// While an export runs, a resample is refused by name; cancel then stops the export at once.
TEST_F (ProjectJobsTest, SecondJobIsRefusedAndCancelStopsTheFirst)
{
    putOnPad (0, writeSine (root.file ("in/long.wav"), 440.0, 20.0));
    processor->padTable.setParam (0, row ("rev_on"), 1.0f);
    processor->exportPad (0, root.file ("long.wav"), 44100.0, 24, false);
    ASSERT_TRUE (processor->getJobState().busy.load());

    processor->resamplePad (0, 1);
    EXPECT_EQ (processor->getStatus().text, "Please wait - Exporting A01 is still running.");
    EXPECT_EQ (processor->getStatus().level, 1);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor->getJobState().progress.load() > 0.01f; }, 20000));
    const auto pressed = juce::Time::getMillisecondCounterHiRes();
    processor->getJobState().cancel = true;
    const auto status = waitForJob();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - pressed, 2000.0);
    EXPECT_EQ (status.text, "Export failed: Cancelled.");
    EXPECT_FALSE (root.file ("long.wav").exists());
    EXPECT_FALSE (processor->padTable.hasSample (1));
}

// Closing the processor in the middle of a render neither waits long nor leaves a callback.
TEST_F (ProjectJobsTest, ClosingTheProcessorDuringAJobIsSafe)
{
    putOnPad (0, writeSine (root.file ("in/long.wav"), 440.0, 20.0));
    processor->padTable.setParam (0, row ("rev_on"), 1.0f);
    processor->resamplePad (0, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return processor->getJobState().progress.load() > 0.01f; }, 20000));

    const auto closing = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - closing, 2000.0);
    test::pumpMessages (200);
    EXPECT_EQ (root.file ("Documents/ovrix Tessara/Renders").findChildFiles (juce::File::findFiles, false).size(), 0);
}

} // namespace project_jobs_test
} // namespace tsr
