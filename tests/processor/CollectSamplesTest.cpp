// COLLECT: every sample file the project uses copied into one folder, compared by content so
// two different samples of one name never become one, and the pads, pool slots, cached
// samples and per-sample settings moved to the copies. The sources are never written.

#include "ProcessorJobFixture.h"
#include "engine/model/SliceStore.h"
#include "processor/EditHistory.h"
#include "processor/PoolSlotAction.h"
#include "processor/ProjectResetAction.h"
#include "processor/SampleCollector.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace tsr
{
namespace
{
using test::writeSine;

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

class CollectSamplesTest : public test::ProcessorJobFixture
{
protected:
    StatusLine::Message collect()
    {
        processor->collectSamples (target);
        EXPECT_EQ (processor->getJobName(), "Collecting samples");
        return waitForJob();
    }

    juce::File target = root.file ("Collected");
};

// kick.wav from two folders, the same length (so the same size) but different tones.
TEST_F (CollectSamplesTest, DifferentSamplesOfOneNameAndSizeStayApart)
{
    const auto a = writeSine (root.file ("A/kick.wav"), 440.0, 0.2);
    const auto b = writeSine (root.file ("B/kick.wav"), 660.0, 0.2);
    ASSERT_EQ (a.getSize(), b.getSize());
    const auto contentA = contentOf (a), contentB = contentOf (b);

    auto assetA = putOnPad (0, a);
    auto assetB = putOnPad (1, b);
    putInSlot (0, b, assetB);
    auto& slices = processor->sliceStore;
    {
        const juce::ScopedLock sl (slices.getLock());
        slices[a.getFullPathName()].markers = {100, 2000};
    }
    slices.setTune (b.getFullPathName(), 2.0f, 10.0f);
    slices.setBpmFactor (a.getFullPathName(), 2.0f);
    const int changesBefore = processor->sampleBanks.getChangeCount();

    const auto status = collect();
    EXPECT_EQ (status.text, "Collected 2 file(s). Save the project to keep the new paths.");
    EXPECT_EQ (status.level, 0);

    const auto copyA = target.getChildFile ("kick.wav");
    const auto copyB = target.getChildFile ("kick (2).wav");
    EXPECT_TRUE (contentOf (copyA) == contentA);
    EXPECT_TRUE (contentOf (copyB) == contentB);
    EXPECT_TRUE (contentOf (a) == contentA); // the sources are as they were
    EXPECT_TRUE (contentOf (b) == contentB);

    EXPECT_EQ (padFile (0), copyA.getFullPathName());
    EXPECT_EQ (padFile (1), copyB.getFullPathName());
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        EXPECT_EQ (processor->padTable.pad (1).samplePath, copyB.getFullPathName());
    }
    {
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        EXPECT_EQ (processor->sampleBanks.slot (0).filePath, copyB.getFullPathName());
    }
    EXPECT_GT (processor->sampleBanks.getChangeCount(), changesBefore);

    EXPECT_EQ (assetA->file, copyA);
    EXPECT_EQ (processor->assetPool.findCached (copyA), assetA);
    EXPECT_EQ (processor->assetPool.findCached (copyB), assetB);
    EXPECT_EQ (processor->assetPool.findCached (a), nullptr);

    // Slices, tune and tempo factor are found under the sample's new key.
    ASSERT_NE (slices.findSet (sampleKey (*assetA)), nullptr);
    EXPECT_EQ (slices.findSet (sampleKey (*assetA))->markers, (std::vector<int>{100, 2000}));
    EXPECT_EQ (slices.tuneFor (sampleKey (*assetB)), (std::pair<float, float>{2.0f, 10.0f}));
    EXPECT_EQ (slices.bpmFactors.at (sampleKey (*assetA)), 2.0f);
}

// The same bytes under one name in two folders make one copy, which both pads then use.
TEST_F (CollectSamplesTest, IdenticalSamplesShareOneCopy)
{
    const auto a = writeSine (root.file ("A/snare.wav"), 440.0, 0.1);
    const auto b = root.file ("B/snare.wav");
    ASSERT_TRUE (root.file ("B").createDirectory() && a.copyFileTo (b));
    putOnPad (0, a);
    putOnPad (1, b);

    EXPECT_EQ (collect().text, "Collected 2 file(s). Save the project to keep the new paths.");
    EXPECT_EQ (target.findChildFiles (juce::File::findFiles, false).size(), 1);
    EXPECT_EQ (padFile (0), target.getChildFile ("snare.wav").getFullPathName());
    EXPECT_EQ (padFile (1), target.getChildFile ("snare.wav").getFullPathName());
}

// A different file already in the folder under the name is left alone; the copy takes the
// next free name.
TEST_F (CollectSamplesTest, ExistingDifferentFileInTheFolderIsKept)
{
    const auto mine = writeSine (root.file ("A/hat.wav"), 440.0, 0.1);
    const auto theirs = writeSine (target.getChildFile ("hat.wav"), 880.0, 0.1);
    const auto theirContent = contentOf (theirs);
    putOnPad (0, mine);

    EXPECT_EQ (collect().text, "Collected 1 file(s). Save the project to keep the new paths.");
    EXPECT_TRUE (contentOf (theirs) == theirContent);
    EXPECT_EQ (padFile (0), target.getChildFile ("hat (2).wav").getFullPathName());
    EXPECT_TRUE (contentOf (target.getChildFile ("hat (2).wav")) == contentOf (mine));
}

TEST_F (CollectSamplesTest, CollectingIntoTheirOwnFolderCopiesNothing)
{
    const auto a = writeSine (target.getChildFile ("kick.wav"), 440.0, 0.1);
    const auto b = writeSine (target.getChildFile ("snare.wav"), 660.0, 0.1);
    putOnPad (0, a);
    putOnPad (1, b);
    EXPECT_EQ (collect().text, "Collected 0 file(s). Save the project to keep the new paths.");
    EXPECT_EQ (target.findChildFiles (juce::File::findFiles, false).size(), 2);
    EXPECT_EQ (padFile (0), a.getFullPathName());
}

TEST_F (CollectSamplesTest, RefusalsAndFailuresAreReported)
{
    processor->collectSamples (target);
    EXPECT_EQ (processor->getStatus().text, "No sample files to collect.");
    EXPECT_EQ (processor->getStatus().level, 1);

    putOnPad (0, writeSine (root.file ("A/kick.wav"), 440.0, 0.1));
    root.file ("blocker").replaceWithText ("a file where a folder should go");
    target = root.file ("blocker/Collected");
    const auto status = collect();
    EXPECT_EQ (status.text, "Collect stopped: Cannot create " + target.getFullPathName());
    EXPECT_EQ (status.level, 1);
    EXPECT_EQ (padFile (0), root.file ("A/kick.wav").getFullPathName());
}

// A collect cancelled part-way relinks what it copied and says it stopped.
TEST_F (CollectSamplesTest, CancelledCollectRelinksWhatItCopied)
{
    const auto a = writeSine (root.file ("A/one.wav"), 440.0, 0.1);
    const auto b = writeSine (root.file ("A/two.wav"), 660.0, 0.1);
    putOnPad (0, a);
    putOnPad (1, b);

    std::atomic<bool> cancel{true};
    auto none = collectFiles ({a.getFullPathName(), b.getFullPathName()}, target, nullptr, &cancel);
    EXPECT_EQ (none.error, "Cancelled");
    EXPECT_TRUE (none.pairs.empty());

    CollectResult partial = collectFiles ({a.getFullPathName()}, target, nullptr, nullptr);
    partial.error = "Cancelled";
    processor->projectJobs.relinkCollected (partial);
    EXPECT_EQ (processor->getStatus().text, "Collect stopped: Cancelled");
    EXPECT_EQ (processor->getStatus().level, 1);
    EXPECT_EQ (padFile (0), target.getChildFile ("one.wav").getFullPathName());
    EXPECT_EQ (padFile (1), b.getFullPathName());
}

// Files the project names but that are gone are left out, and the status says so at the
// warning level, with their number, the first one's name, where they were and what finds them.
// RELINK MISSING looks for the files of the pads and slots that show MISSING, and the PROJECT
// page lights it only while a pad does; a slot that failed to load its file shows ERROR, which
// RELINK MISSING leaves out and Ctrl+click relinks; a pad still loading ends with the sample or
// with MISSING; a pad or slot that loaded its file before it went shows no MISSING and is
// looked for by nothing. When every file is gone nothing is collected.
//
//     pad 0  A/kick.wav     there, collected
//     pad 2  B/gone.wav     shows MISSING
//     slot 5 C/lost.wav     shows MISSING
//     pad 3, slot 6  D/went.wav  loaded, then deleted
//     slot 7 E/bad.wav      failed to load (ERROR), then deleted
//     pad 4  F/coming.wav   still loading
TEST_F (CollectSamplesTest, MissingFilesSayWhereTheyWereAndWhatFindsThem)
{
    struct Case
    {
        const char* what;
        bool kick, missingPad, missingSlot, wentOnPad, wentInSlot, failedSlot, loadingPad;
        const char* text;
    };
    const std::array<Case, 10> cases{{
        {"a pad shows its file missing", true, true, false, false, false, false, false,
         "Collected 1 file(s); 1 missing file(s) not collected (gone.wav), on pads. RELINK MISSING finds them."},
        {"a pad and a slot show theirs missing", true, true, true, false, false, false, false,
         "Collected 1 file(s); 2 missing file(s) not collected (gone.wav), on pads and in sample slots. "
         "RELINK MISSING finds them."},
        {"only a slot shows its file missing, so RELINK MISSING stays grey", true, false, true, false, false, false,
         false,
         "Collected 1 file(s); 1 missing file(s) not collected (lost.wav), in sample slots. Ctrl+click each "
         "slot to relink it."},
        {"a pad's file went after it loaded", true, false, false, true, false, false, false,
         "Collected 1 file(s); 1 missing file(s) not collected (went.wav), gone since pads loaded them. Put "
         "the files back, then collect again."},
        {"a pad and a slot loaded the file that went", true, false, false, true, true, false, false,
         "Collected 1 file(s); 1 missing file(s) not collected (went.wav), gone since pads and sample slots "
         "loaded them. Put the files back, then collect again."},
        {"one file shown missing, one gone since it loaded", true, true, false, true, false, false, false,
         "Collected 1 file(s); 2 missing file(s) not collected (gone.wav): 1 on pads (RELINK MISSING finds "
         "them); 1 gone since pads loaded them (put the files back, then collect again)."},
        {"every file is missing", false, true, true, false, false, false, false,
         "Nothing to collect: all 2 sample file(s) are missing (gone.wav), on pads and in sample slots. "
         "RELINK MISSING finds them."},
        {"no file is there: a slot shows its missing, a pad's went after it loaded", false, false, true, true,
         false, false, false,
         "Nothing to collect: all 2 sample file(s) are missing (went.wav): 1 in sample slots (Ctrl+click "
         "each slot to relink it); 1 gone since pads loaded them (put the files back, then collect again)."},
        {"a slot failed to load its file, which then went", true, false, false, false, false, true, false,
         "Collected 1 file(s); 1 missing file(s) not collected (bad.wav), in sample slots. Ctrl+click each slot "
         "to relink it."},
        {"a pad is still loading a file that is not there", true, false, false, false, false, false, true,
         "Collected 1 file(s); 1 missing file(s) not collected (coming.wav), still loading on pads. Collect "
         "again when they finish loading."},
    }};

    const auto kick = writeSine (root.file ("A/kick.wav"), 440.0, 0.1);
    const auto gone = root.file ("B/gone.wav").getFullPathName();
    const auto lost = root.file ("C/lost.wav").getFullPathName();
    const auto bad = root.file ("E/bad.wav").getFullPathName();
    const auto coming = root.file ("F/coming.wav").getFullPathName();
    // A pad or slot that names a file and holds no sample of it.
    const auto namePadFile = [this] (int pad, const juce::String& path, int state)
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        auto& record = processor->padTable.pad (pad);
        record.filePath = path;
        record.state = state;
    };
    const auto nameSlotFile = [this] (int s, const juce::String& path, int state)
    {
        SampleSlot slot;
        slot.filePath = path;
        slot.name = juce::File (path).getFileNameWithoutExtension();
        slot.state = state;
        processor->sampleBanks.setSlot (s, slot);
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        processor = std::make_unique<TSRProcessor>();
        processor->prepareToPlay (44100.0, 512);
        target = root.file ("Collected " + juce::String ((int)i));

        if (c.kick)
            putOnPad (0, kick);
        if (c.missingPad)
            namePadFile (2, gone, LoadState::fileMissing);
        if (c.missingSlot)
            nameSlotFile (5, lost, LoadState::fileMissing);
        if (c.loadingPad)
            namePadFile (4, coming, LoadState::loading);
        if (c.failedSlot)
            nameSlotFile (7, bad, LoadState::loadFailed);
        if (c.wentOnPad || c.wentInSlot)
        {
            const auto went = writeSine (root.file ("D/went.wav"), 660.0, 0.1);
            if (c.wentOnPad)
                putOnPad (3, went);
            if (c.wentInSlot)
                putInSlot (6, went, AssetPool::loadJob (went).asset);
            ASSERT_TRUE (went.deleteFile());
        }

        // With nothing to copy no job starts, and the status comes at once.
        if (! c.kick)
            processor->collectSamples (target);
        const auto status = c.kick ? collect() : processor->getStatus();
        EXPECT_EQ (status.text, juce::String (c.text));
        EXPECT_EQ (status.level, 1);
        EXPECT_FALSE (processor->getJobState().busy.load());
        if (c.missingPad)
        {
            EXPECT_EQ (padFile (2), gone);
        }
    }
}

// The status texts by what the collect found: count -1 is a project with nothing there to
// collect. Each missing file is named with its place (pad or slot) and that place's load state.
TEST_F (CollectSamplesTest, StatusTexts)
{
    struct Missing
    {
        const char* file;
        bool onPad;
        int state;
    };
    struct Case
    {
        int count;
        std::vector<Missing> missing;
        const char* text;
    };
    const std::array<Case, 10> cases{{
        {3, {}, "Collected 3 file(s). Save the project to keep the new paths."},
        {-1, {}, "No sample files to collect."},
        {2,
         {{"B/gone.wav", true, LoadState::fileMissing}, {"B/gone.wav", false, LoadState::fileMissing}},
         "Collected 2 file(s); 1 missing file(s) not collected (gone.wav), on pads and in sample slots. RELINK "
         "MISSING finds them."},
        // A lit RELINK MISSING looks for the slots' files too.
        {0,
         {{"B/gone.wav", true, LoadState::fileMissing}, {"C/hat.wav", false, LoadState::fileMissing}},
         "Collected 0 file(s); 2 missing file(s) not collected (gone.wav), on pads and in sample slots. RELINK "
         "MISSING finds them."},
        {4,
         {{"C/hat.wav", false, LoadState::fileMissing}, {"C/ride.wav", false, LoadState::fileMissing}},
         "Collected 4 file(s); 2 missing file(s) not collected (hat.wav), in sample slots. Ctrl+click each slot "
         "to relink it."},
        {1,
         {{"D/went.wav", false, LoadState::loaded}},
         "Collected 1 file(s); 1 missing file(s) not collected (went.wav), gone since sample slots loaded them. "
         "Put the files back, then collect again."},
        // A file shown MISSING on one pad and held from memory on another is found on the first.
        {1,
         {{"D/went.wav", true, LoadState::loaded},
          {"B/gone.wav", true, LoadState::fileMissing},
          {"D/went.wav", true, LoadState::fileMissing},
          {"E/old.wav", false, LoadState::loaded}},
         "Collected 1 file(s); 3 missing file(s) not collected (went.wav): 2 on pads (RELINK MISSING finds "
         "them); 1 gone since sample slots loaded them (put the files back, then collect again)."},
        // RELINK MISSING leaves out what failed to load: a slot relinks on Ctrl+click, a pad by nothing.
        {1,
         {{"B/gone.wav", true, LoadState::fileMissing}, {"E/bad.wav", false, LoadState::loadFailed}},
         "Collected 1 file(s); 2 missing file(s) not collected (gone.wav): 1 on pads (RELINK MISSING finds "
         "them); 1 in sample slots (Ctrl+click each slot to relink it)."},
        {1,
         {{"E/bad.wav", true, LoadState::loadFailed}},
         "Collected 1 file(s); 1 missing file(s) not collected (bad.wav), on pads. Put the files back, then "
         "collect again."},
        {-1,
         {{"C/hat.wav", false, LoadState::fileMissing}},
         "Nothing to collect: all 1 sample file(s) are missing (hat.wav), in sample slots. Ctrl+click each slot "
         "to relink it."},
    }};
    for (const auto& c : cases)
    {
        MissingSamples missing;
        for (const auto& m : c.missing)
            missing.add (root.file (m.file).getFullPathName(), m.onPad, m.state);
        const auto text =
            c.count < 0 ? ProjectJobs::nothingToCollectStatus (missing) : ProjectJobs::collectStatus (c.count, missing);
        EXPECT_EQ (text, juce::String (c.text));
    }
}

// Steps recorded before COLLECT and undone or redone after it name the copies, as the samples
// they bring back do, so the project saved afterwards names no source. a.wav is in use on
// pad 1 or in slot 0 when COLLECT runs, so it is copied.
TEST_F (CollectSamplesTest, StepsBeforeCollectNameTheCopies)
{
    const auto source = writeSine (root.file ("A/a.wav"), 440.0, 0.1);
    const auto sourcePath = source.getFullPathName();

    struct Case
    {
        const char* name;
        std::function<void (SampleAsset::Ptr)> steps; // recorded before COLLECT
        bool redo;                                    // then Ctrl+Y after it, else Ctrl+Z
        std::function<juce::String()> path;           // where the undo or redo put a.wav
        bool padPlaysIt;                              // pad 0 then plays a.wav
    };
    const auto padPath = [this] { return padFile (0); };
    const auto record = [this] (const juce::String& name, std::unique_ptr<juce::UndoableAction> step)
    {
        auto& history = processor->getUndoManager();
        EditHistory::begin (history, name);
        EditHistory::perform (history, std::move (step), name);
    };
    const std::array<Case, 4> cases{{
        {"load and clear a pad, then undo the clear",
         [this] (SampleAsset::Ptr a)
         {
             processor->padEdits.setPadSample (0, a, 0, 0, -1, "Load a.wav", true);
             processor->poolEdits.addToSampleBanks (a);
             processor->padEdits.clearPad (0);
         },
         false, padPath, true},
        {"load a pad and undo it, then redo it",
         [this] (SampleAsset::Ptr a)
         {
             processor->padEdits.setPadSample (1, a, 0, 0, -1, "Load a.wav", true);
             processor->padEdits.setPadSample (0, a, 0, 0, -1, "Load a.wav", true);
             processor->getUndoManager().undo();
         },
         true, padPath, true},
        {"remove a sample slot, then undo it",
         [this, record] (SampleAsset::Ptr a)
         {
             processor->padEdits.setPadSample (1, a, 0, 0, -1, "Load a.wav", true);
             processor->poolEdits.addToSampleBanks (a);
             record ("Remove sample",
                     std::make_unique<PoolSlotAction> (
                         *processor, 0, processor->poolEdits.capturePoolSlot (0), PoolSlotState()));
         },
         false,
         [this]
         {
             const juce::ScopedLock sl (processor->sampleBanks.getLock());
             return processor->sampleBanks.slot (0).filePath;
         },
         false},
        {"NEW keeping the sample banks, then undo it",
         [this, record] (SampleAsset::Ptr a)
         {
             processor->padEdits.setPadSample (0, a, 0, 0, -1, "Load a.wav", true);
             processor->poolEdits.addToSampleBanks (a);
             record ("New project",
                     std::make_unique<ProjectResetAction> (*processor, processor->buildStateTree(), false));
         },
         false, padPath, true},
    }};

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        processor = std::make_unique<TSRProcessor>();
        processor->prepareToPlay (44100.0, 512);
        target = root.file ("Collected " + juce::String ((int)i));
        const auto copy = target.getChildFile ("a.wav").getFullPathName();

        auto loaded = AssetPool::loadJob (source);
        ASSERT_NE (loaded.asset, nullptr) << loaded.error;
        processor->assetPool.addAsset (loaded.asset);
        c.steps (loaded.asset);
        loaded.asset = nullptr;

        ASSERT_EQ (collect().text, "Collected 1 file(s). Save the project to keep the new paths.");
        ASSERT_TRUE (c.redo ? processor->getUndoManager().redo() : processor->getUndoManager().undo());
        // A restored project loads its samples again: from the copy, found in the cache.
        EXPECT_TRUE (test::pumpMessagesUntil (
            [this]
            {
                const juce::ScopedLock sl (processor->padTable.getLock());
                return processor->padTable.pad (0).state != LoadState::loading;
            }));

        EXPECT_EQ (c.path(), copy);
        if (c.padPlaysIt)
        {
            const juce::ScopedLock sl (processor->padTable.getLock());
            const auto& record = processor->padTable.pad (0);
            ASSERT_NE (record.asset, nullptr);
            EXPECT_EQ (record.asset->file.getFullPathName(), copy);
            EXPECT_EQ (record.samplePath, copy);
        }
        const auto saved = processor->buildStateTree().toXmlString();
        EXPECT_TRUE (saved.contains (copy)) << saved;
        EXPECT_FALSE (saved.contains (sourcePath)) << saved;
    }
}

} // namespace
} // namespace tsr
