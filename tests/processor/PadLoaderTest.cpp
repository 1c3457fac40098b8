// Loading files onto pads: single files, dropped folders and lists (with bad files among good
// ones), free-pad search, answers that arrive out of order, undoing onto a pad that was
// loading, and relinking.

#include "EditFixture.h"

#include <array>

namespace
{
namespace LoadState = tsr::LoadState;
using tsr::StatusLine;

class PadLoaderTest : public tsr::test::EditFixture
{
protected:
    tsr::PadLoader& loader() { return processor->padLoader; }

    bool awaitCached (const juce::File& file)
    {
        return tsr::test::pumpMessagesUntil ([&] { return processor->assetPool.findCached (file) != nullptr; }, 30000);
    }

    juce::File cachedTone (const juce::String& path, int frames = 4410)
    {
        auto file = writeTone (path, frames);
        tsr::test::AudioFileFixtures::load (processor->assetPool, file);
        return file;
    }

    // Garbage that no reader accepts, and a file with nothing in it: both "audio" by name.
    void writeBadFiles (const juce::String& folderName)
    {
        writeBytes (folderName + "/broken.wav", {'R', 'I', 'F', 'F', 9, 9, 9, 9, 'n', 'o', 'p', 'e'});
        writeBytes (folderName + "/empty.wav", {});
        writeBytes (folderName + "/readme.txt", {'h', 'i'});
        writeBytes (folderName + "/kickwav", {'x'});
    }
};

TEST_F (PadLoaderTest, ALoadedFileIsOneStepTogetherWithItsPoolSlot)
{
    const auto file = writeTone ("my.samples/Kick.WAV");
    loader().loadFileToPad (file, 0);
    EXPECT_TRUE (loader().isLoadPending (0));
    EXPECT_EQ (record (0).state, LoadState::empty) << "the record waits for the sample";

    ASSERT_TRUE (awaitNoPendingPads());
    EXPECT_EQ (processor->getStatus().text, "Loaded Kick.WAV -> A01");
    EXPECT_EQ (processor->getStatus().level, 0);
    EXPECT_EQ (history().getUndoDescription(), "Load Kick.WAV");
    const auto pad = record (0);
    ASSERT_NE (pad.asset, nullptr);
    EXPECT_EQ (pad.filePath, file.getFullPathName());
    EXPECT_EQ (pad.samplePath, file.getFullPathName());
    EXPECT_EQ (processor->padTable.row (0).regionEnd.load(), 4410);
    const auto pooled = slot (0);
    EXPECT_EQ (pooled.asset, pad.asset);
    EXPECT_EQ (pooled.name, "Kick");
    EXPECT_EQ (pooled.state, LoadState::loaded);
    EXPECT_EQ (pad.asset->bankSlot.load(), 0);

    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (processor->padTable.hasSample (0));
    EXPECT_EQ (slot (0).state, LoadState::empty) << "the slot change is part of the same step";
    EXPECT_FALSE (history().canUndo());

    ASSERT_TRUE (history().redo());
    EXPECT_TRUE (processor->padTable.hasSample (0));
    EXPECT_EQ (slot (0).state, LoadState::loaded);

    // Loading the same file onto another pad refreshes nothing in the pool.
    loader().loadFileToPad (file, 1);
    EXPECT_FALSE (loader().isLoadPending (1)) << "a cached file is answered at once";
    EXPECT_EQ (slot (1).state, LoadState::empty);
    EXPECT_EQ (history().getUndoDescription(), "Load Kick.WAV");
}

TEST_F (PadLoaderTest, UnsupportedTypesAreRefusedBeforeAnyLoad)
{
    const auto notes = writeBytes ("notes.txt", {'a'});
    loader().loadFileToPad (notes, 3);
    EXPECT_FALSE (loader().isLoadPending (3));
    EXPECT_EQ (processor->getStatus().text, "Unsupported file type: notes.txt");
    EXPECT_EQ (processor->getStatus().level, 1);

    loader().loadFilesToPads ({notes.getFullPathName(), folder.file ("nothing.here").getFullPathName()}, 0);
    EXPECT_EQ (processor->getStatus().text, "No supported audio files (WAV, AIFF, FLAC, MP3, OGG).");
    EXPECT_EQ (processor->getStatus().level, 1);
}

TEST_F (PadLoaderTest, ADroppedFolderLoadsItsGoodFilesAndReportsEachBadOne)
{
    writeTone ("drum.kit.v2/a.WAV");
    writeTone ("drum.kit.v2/b.AIFF");
    writeTone ("drum.kit.v2/c.flac");
    writeTone ("drum.kit.v2/nested.dir/d.wav");
    writeBadFiles ("drum.kit.v2");

    // Natural name order: a, b, broken, c, empty onto A01 … A05.
    loader().loadFilesToPads ({folder.file ("drum.kit.v2").getFullPathName()}, 0);
    for (int p = 0; p < 5; ++p)
        EXPECT_TRUE (loader().isLoadPending (p)) << p;
    EXPECT_FALSE (loader().isLoadPending (5)) << "subfolders and other files are left out";
    ASSERT_TRUE (awaitNoPendingPads());

    constexpr std::array<int, 3> good{0, 1, 3};
    for (const int p : good)
        EXPECT_TRUE (processor->padTable.hasSample (p)) << p;
    EXPECT_FALSE (processor->padTable.hasSample (2));
    EXPECT_FALSE (processor->padTable.hasSample (4));

    const auto loaded = statusTexts (StatusLine::normal);
    for (const auto* text : {"Loaded a.WAV -> A01", "Loaded b.AIFF -> A02", "Loaded c.flac -> A04"})
        EXPECT_TRUE (loaded.contains (text)) << text;
    const auto warnings = statusTexts (StatusLine::warning);
    ASSERT_EQ (warnings.size(), 2) << warnings.joinIntoString (" | ");
    EXPECT_TRUE (warnings.joinIntoString ("|").contains ("broken.wav"));
    EXPECT_TRUE (warnings.joinIntoString ("|").contains ("empty.wav"));

    // Every good file is its own step.
    const auto steps = history().getUndoDescriptions();
    EXPECT_EQ (steps.size(), 3);
    for (const auto* name : {"Load a.WAV", "Load b.AIFF", "Load c.flac"})
        EXPECT_TRUE (steps.contains (name)) << name;
}

TEST_F (PadLoaderTest, ADroppedListMixesFilesAndFolders)
{
    const auto one = writeTone ("list/One.Wav");
    writeTone ("more.samples/two.wav");
    writeBadFiles ("more.samples");
    loader().loadFilesToPads ({one.getFullPathName(), folder.file ("list/readme.txt").getFullPathName(),
                               folder.file ("more.samples").getFullPathName()},
                              16);
    ASSERT_TRUE (awaitNoPendingPads());
    // One.Wav, then broken, empty and two from the folder onto B01 … B04.
    EXPECT_TRUE (processor->padTable.hasSample (16));
    EXPECT_TRUE (processor->padTable.hasSample (19));
    EXPECT_FALSE (processor->padTable.hasSample (17));
    EXPECT_TRUE (statusTexts (StatusLine::normal).contains ("Loaded two.wav -> B04"));
    EXPECT_EQ (statusTexts (StatusLine::warning).size(), 2);
}

TEST_F (PadLoaderTest, OddDroppedPathsAreSkippedOrReportedNeverFollowed)
{
    const auto missing = folder.file ("gone.dir/never.wav").getFullPathName();
    const juce::StringArray odd{"",
                                "relative.wav",
                                "../up.wav",
                                "/",
                                folder.file ("no.such.folder").getFullPathName() + "/",
                                missing,
                                folder.file ("name.wav.txt").getFullPathName(),
                                folder.file ("dots.only...").getFullPathName(),
                                juce::String::repeatedString ("x", 5000) + ".wav",
                                folder.file (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.wav")).getFullPathName()};
    loader().loadFilesToPads (odd, 0);
    ASSERT_TRUE (awaitNoPendingPads());
    // Only the absolute paths named like audio files were tried, and each one said why it
    // failed; nothing landed on a pad.
    const auto warnings = statusTexts (StatusLine::warning);
    EXPECT_EQ (warnings.size(), 2) << warnings.joinIntoString (" | ");
    EXPECT_TRUE (warnings.contains ("File not found: " + missing));
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE (processor->padTable.hasSample (p)) << p;
    EXPECT_FALSE (history().canUndo());
}

TEST_F (PadLoaderTest, TwentyFilesFromA15FillTheFreePadsAndCountTheRest)
{
    juce::StringArray paths;
    for (int i = 0; i < 20; ++i)
        paths.add (writeTone ("twenty/f" + juce::String (i).paddedLeft ('0', 2) + ".wav", 441).getFullPathName());
    processor->padEdits.setPadSample (20, memoryAsset (10), 0, 0, -1, "Load taken", true);

    loader().loadFilesToPads (paths, 14);
    EXPECT_EQ (processor->getStatus().text, "3 file(s) not loaded: no free pads left. Add a bank and drop them again.");
    EXPECT_EQ (processor->getStatus().level, 1);
    for (int p = 14; p < 32; ++p)
        EXPECT_EQ (loader().isLoadPending (p), p != 20) << p;
    ASSERT_TRUE (awaitNoPendingPads());
    EXPECT_EQ (record (14).filePath, paths[0]);
    EXPECT_EQ (record (15).filePath, paths[1]);
    EXPECT_EQ (record (31).filePath, paths[16]);
    EXPECT_FALSE (processor->padTable.hasSample (32)) << "only two banks are in use";
}

TEST_F (PadLoaderTest, ASecondDropSkipsPadsStillLoadingAndWinsOnItsStartPad)
{
    juce::StringArray first, second;
    for (const auto* name : {"x1", "x2", "x3"})
        first.add (writeTone (juce::String ("drops/") + name + ".wav").getFullPathName());
    for (const auto* name : {"y1", "y2"})
        second.add (writeTone (juce::String ("drops/") + name + ".wav").getFullPathName());

    loader().loadFilesToPads (first, 0);  // A01 … A03 pending
    loader().loadFilesToPads (second, 1); // y1 onto A02 whatever it waits for, y2 past A03
    ASSERT_TRUE (awaitNoPendingPads());

    EXPECT_EQ (record (0).filePath, first[0]);
    EXPECT_EQ (record (1).filePath, second[0]) << "the newer choice for A02 wins";
    EXPECT_EQ (record (2).filePath, first[2]);
    EXPECT_EQ (record (3).filePath, second[1]);
    EXPECT_FALSE (history().getUndoDescriptions().contains ("Load x2.wav")) << "the stale load left no step";
}

TEST_F (PadLoaderTest, AnOlderLoadThatFinishesLastChangesNothing)
{
    const auto slow = writeTone ("order/slow.wav", 44100 * 20);
    const auto quick = cachedTone ("order/quick.wav");
    const int statusesBefore = (int)statuses.size();

    loader().loadFileToPad (slow, 0);  // decoding on a loader thread
    loader().loadFileToPad (quick, 0); // answered at once, from the cache
    EXPECT_EQ (record (0).filePath, quick.getFullPathName());
    EXPECT_FALSE (loader().isLoadPending (0));

    ASSERT_TRUE (awaitCached (slow));
    tsr::test::pumpMessages();
    EXPECT_EQ (record (0).filePath, quick.getFullPathName());
    EXPECT_EQ (history().getUndoDescription(), "Load quick.wav");
    EXPECT_EQ ((int)statuses.size(), statusesBefore + 1) << "the stale answer says nothing";

    // A clear after a drop is a newer choice too.
    const auto late = writeTone ("order/late.wav");
    loader().loadFileToPad (late, 5);
    processor->padEdits.clearPad (5);
    EXPECT_FALSE (loader().isLoadPending (5));
    ASSERT_TRUE (awaitCached (late));
    tsr::test::pumpMessages();
    EXPECT_FALSE (processor->padTable.hasSample (5));
    EXPECT_EQ (history().getUndoDescription(), "Clear pad");

    // And a drop after a relink.
    const auto relinked = writeTone ("order/relinked.wav", 44100 * 20);
    loader().relinkPad (6, relinked);
    loader().loadFileToPad (quick, 6);
    ASSERT_TRUE (awaitCached (relinked));
    tsr::test::pumpMessages();
    EXPECT_EQ (record (6).filePath, quick.getFullPathName());
    EXPECT_EQ (record (6).state, LoadState::loaded);
}

// A restored project's pad still waits for a long file when another file is dropped onto it, or
// it is cleared. Undoing that brings the pad back as it was, loading, and so its load starts
// again and lands; no pad is left loading with nothing in flight. Redone before that load
// lands, the later choice stays.
TEST_F (PadLoaderTest, UndoBringsBackALoadingPadWithItsLoad)
{
    const auto quick = cachedTone ("undo/quick.wav");
    const auto restoreLoading = [this] (const juce::File& file)
    {
        const auto project = "<TSRTessara formatVersion=\"3\"><Pads><Pad g=\"0\" file=\""
                             + file.getFullPathName() + "\"/></Pads></TSRTessara>";
        processor->restoreStateTree (juce::ValueTree::fromXml (project), true, false);
        ASSERT_EQ (record (0).state, LoadState::loading);
        ASSERT_TRUE (loader().isLoadPending (0));
    };
    const auto expectLanded = [this] (const juce::File& file)
    {
        EXPECT_EQ (record (0).state, LoadState::loading);
        EXPECT_EQ (record (0).filePath, file.getFullPathName());
        EXPECT_TRUE (loader().isLoadPending (0)) << "the pad's load runs again";
        ASSERT_TRUE (awaitNoPendingPads());
        EXPECT_EQ (record (0).state, LoadState::loaded);
        ASSERT_NE (record (0).asset, nullptr);
        EXPECT_EQ (record (0).asset->file, file);
    };

    const auto slow = writeTone ("undo/slow.wav", 44100 * 20);
    restoreLoading (slow);
    loader().loadFileToPad (quick, 0); // answered at once, from the cache
    ASSERT_EQ (record (0).filePath, quick.getFullPathName());
    ASSERT_TRUE (history().undo());
    expectLanded (slow);

    const auto cleared = writeTone ("undo/cleared.wav", 44100 * 20);
    restoreLoading (cleared);
    processor->padEdits.clearPad (0);
    ASSERT_TRUE (history().undo());
    expectLanded (cleared);

    const auto late = writeTone ("undo/late.wav", 44100 * 20);
    restoreLoading (late);
    loader().loadFileToPad (quick, 0);
    ASSERT_TRUE (history().undo());
    ASSERT_TRUE (history().redo());
    EXPECT_FALSE (loader().isLoadPending (0));
    ASSERT_TRUE (awaitCached (late));
    tsr::test::pumpMessages();
    EXPECT_EQ (record (0).filePath, quick.getFullPathName());
    EXPECT_EQ (record (0).state, LoadState::loaded);
    ASSERT_NE (record (0).asset, nullptr);
    EXPECT_EQ (record (0).asset->file, quick);
}

TEST_F (PadLoaderTest, RelinkingFindsAMissingSampleInAnotherFolder)
{
    struct RelinkCase
    {
        int savedStart, savedEnd, savedLoopStart, savedLoopEnd;
        int regionStart, regionEnd, loopStart, loopEnd;
    };
    constexpr std::array<RelinkCase, 3> cases{{
        {100, 999999, 0, 0, 100, 4410, 100, 4410}, // end past the new file: its length; loop end 0: the region
        {5000, 300, -1, -1, 0, 300, 0, 300},       // start past the file: 0
        {200, 1000, 300, 600, 200, 1000, 300, 600},
    }};
    const auto found = writeTone ("elsewhere.d/Loop One.wav");
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const int pad = 40 + (int)i;
        {
            const juce::ScopedLock sl (processor->padTable.getLock());
            auto& r = processor->padTable.pad (pad);
            r.filePath = "/gone/Loop One.wav";
            r.state = LoadState::fileMissing;
            r.savedRegionStart = c.savedStart;
            r.savedRegionEnd = c.savedEnd;
            r.savedLoopStart = c.savedLoopStart;
            r.savedLoopEnd = c.savedLoopEnd;
        }
        loader().relinkPad (pad, found);
        ASSERT_TRUE (awaitNoPendingPads());
        const auto& row = processor->padTable.row (pad);
        EXPECT_EQ (row.regionStart.load(), c.regionStart) << i;
        EXPECT_EQ (row.regionEnd.load(), c.regionEnd) << i;
        EXPECT_EQ (row.loopStart.load(), c.loopStart) << i;
        EXPECT_EQ (row.loopEnd.load(), c.loopEnd) << i;
        const auto r = record (pad);
        EXPECT_EQ (r.state, LoadState::loaded);
        EXPECT_EQ (r.filePath, found.getFullPathName());
        EXPECT_EQ (r.samplePath, found.getFullPathName());
        EXPECT_EQ (processor->getStatus().text, "Relinked " + tsr::padCode (pad));
    }
    EXPECT_FALSE (history().canUndo()) << "relinking is not undoable";

    const auto broken = writeBytes ("elsewhere.d/broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    loader().relinkPad (50, broken);
    ASSERT_TRUE (awaitNoPendingPads());
    EXPECT_EQ (record (50).state, LoadState::loadFailed);
    EXPECT_EQ (processor->getStatus().level, 1);
    EXPECT_EQ (processor->getStatus().text, record (50).error);
    EXPECT_TRUE (record (50).error.startsWith ("Could not decode broken.wav"));

    const auto nowhere = folder.file ("elsewhere.d/nowhere.wav");
    loader().relinkPad (51, nowhere);
    ASSERT_TRUE (awaitNoPendingPads());
    EXPECT_EQ (record (51).state, LoadState::fileMissing);
    EXPECT_EQ (record (51).error, "File not found: " + nowhere.getFullPathName());
}

// A chopped and tuned sample whose file moved (+3 semitones 25 cents, tempo factor 2, two slices
// kept under its old path) is relinked, on a pad or in a pool slot, to a file the project may
// already know. Onto a file nothing else uses, its settings go along, over whatever an earlier use
// of that file left behind. Onto a file a pad or a slot plays, or a sample in memory holds (a
// cleared pad's, which undo brings back), the file keeps its own, so the other user sounds as
// before, and the status line says so. The old path's entries stay either way.
TEST_F (PadLoaderTest, RelinkingCarriesSettingsOnlyOntoAFileNothingElseUses)
{
    enum User
    {
        nobody,
        aPad,
        aSlot,
        theHistory
    };
    struct CarryCase
    {
        User user;     // what already uses the new file
        float ownTune; // semitones kept under the new file; 0 for none
        bool emptySet; // an empty slice set under it, as the sample editor leaves
        bool ontoSlot; // relinked in the pool rather than on a pad
        bool carried;
    };
    constexpr std::array<CarryCase, 10> cases{{
        {nobody, 0.0f, false, false, true},
        {nobody, 7.0f, false, false, true}, // left by a pad that once played it
        {nobody, 0.0f, true, false, true},  // an empty set is no slices
        {aPad, 0.0f, false, false, false},  // that pad must not start playing 3 semitones up
        {aPad, -5.0f, true, false, false},
        {aSlot, 0.0f, false, false, false},
        {theHistory, 0.0f, false, false, false},
        {nobody, 7.0f, true, true, true},
        {aPad, 0.0f, false, true, false},
        {aSlot, -5.0f, false, true, false},
    }};

    auto& slices = processor->sliceStore;
    const std::vector<int> chopped{100, 2000};
    const auto markersUnder = [&slices] (const juce::String& key)
    {
        const juce::ScopedLock sl (slices.getLock());
        const auto* set = slices.findSet (key);
        return set != nullptr ? set->markers : std::vector<int>{};
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const int pad = 60 + (int)i, slotIndex = 40 + (int)i, userPad = 200 + (int)i, userSlot = 20 + (int)i;
        const auto oldPath = "/gone/case" + juce::String ((int)i) + "/Chopped.wav";
        {
            const juce::ScopedLock sl (slices.getLock());
            slices[oldPath].markers = chopped;
        }
        slices.setTune (oldPath, 3.0f, 25.0f);
        slices.setBpmFactor (oldPath, 2.0f);

        const auto file = writeTone ("case" + juce::String ((int)i) + "/Chopped.wav");
        const auto path = file.getFullPathName();
        slices.setTune (path, c.ownTune, 0.0f);
        if (c.emptySet)
        {
            const juce::ScopedLock sl (slices.getLock());
            slices[path];
        }
        if (c.user == aPad)
            loader().loadFileToPad (file, userPad);
        else if (c.user == aSlot)
            processor->poolEdits.loadPoolSlot (userSlot, file, false);
        else if (c.user == theHistory)
        {
            const auto asset = tsr::test::AudioFileFixtures::load (processor->assetPool, file).asset;
            ASSERT_NE (asset, nullptr);
            processor->padEdits.setPadSample (userPad, asset, 0, asset->length, -1, "Load Chopped.wav", true);
            processor->padEdits.clearPad (userPad);
        }
        ASSERT_TRUE (awaitNoPendingPads());
        ASSERT_TRUE (awaitNoLoadingSlots());

        const auto statusesBefore = statuses.size();
        tsr::SampleAsset::Ptr relinked;
        if (c.ontoSlot)
        {
            {
                const juce::ScopedLock sl (processor->sampleBanks.getLock());
                auto value = processor->sampleBanks.slot (slotIndex);
                value.filePath = oldPath;
                value.name = "Chopped";
                value.state = LoadState::fileMissing;
                processor->sampleBanks.setSlot (slotIndex, value);
            }
            processor->poolEdits.relinkPoolSlot (slotIndex, file);
            ASSERT_TRUE (awaitNoLoadingSlots());
            ASSERT_EQ (slot (slotIndex).state, LoadState::loaded) << i;
            relinked = slot (slotIndex).asset;
        }
        else
        {
            {
                const juce::ScopedLock sl (processor->padTable.getLock());
                processor->padTable.pad (pad).filePath = oldPath;
                processor->padTable.pad (pad).state = LoadState::fileMissing;
            }
            loader().relinkPad (pad, file);
            ASSERT_TRUE (awaitNoPendingPads());
            ASSERT_EQ (record (pad).state, LoadState::loaded) << i;
            relinked = record (pad).asset;
        }
        ASSERT_NE (relinked, nullptr) << i;

        const float tune = c.carried ? 3.25f : c.ownTune;
        EXPECT_FLOAT_EQ (relinked->tune.load(), tune) << i;
        EXPECT_FLOAT_EQ (relinked->tempoFactor.load(), c.carried ? 2.0f : 1.0f) << i;
        EXPECT_EQ (markersUnder (path), c.carried ? chopped : std::vector<int>{}) << i;
        EXPECT_FLOAT_EQ (slices.tuneFor (path).first + slices.tuneFor (path).second / 100.0f, tune) << i;
        EXPECT_EQ (slices.tuneFor (oldPath), (std::pair<float, float>{3.0f, 25.0f}))
            << i << ": the old entry stays";
        EXPECT_EQ (markersUnder (oldPath), chopped) << i;
        if (c.user == aPad)
        {
            ASSERT_NE (record (userPad).asset, nullptr);
            EXPECT_FLOAT_EQ (record (userPad).asset->tune.load(), c.ownTune)
                << i << ": the other pad sounds as before";
        }

        const auto kept =
            juce::String ("Chopped.wav is already in use: the sample keeps its own tune, tempo and slices.");
        juce::StringArray said;
        for (auto m = statusesBefore; m < statuses.size(); ++m)
            said.add (statuses[m].text);
        const auto& last = statuses.back();
        if (!c.ontoSlot)
        {
            EXPECT_EQ (last.text,
                       "Relinked " + tsr::padCode (pad) + (c.carried ? juce::String() : ". " + kept))
                << i;
            EXPECT_EQ (last.level, c.carried ? StatusLine::normal : StatusLine::warning) << i;
        }
        else
        {
            EXPECT_EQ (said.contains (kept), !c.carried) << i << ": " << said.joinIntoString (" | ");
        }
    }

    // Two pads and a slot that lost the same file, found again one after the other (as RELINK
    // MISSING does): the first brings the settings, the others find them already there.
    const auto again = writeTone ("again/Chopped.wav");
    {
        const juce::ScopedLock sl (slices.getLock());
        slices["/gone/again/Chopped.wav"].markers = chopped;
    }
    slices.setTune ("/gone/again/Chopped.wav", 3.0f, 25.0f);
    for (const int p : {90, 91})
    {
        {
            const juce::ScopedLock sl (processor->padTable.getLock());
            processor->padTable.pad (p).filePath = "/gone/again/Chopped.wav";
            processor->padTable.pad (p).state = LoadState::fileMissing;
        }
        loader().relinkPad (p, again);
        ASSERT_TRUE (awaitNoPendingPads());
        ASSERT_NE (record (p).asset, nullptr);
        EXPECT_FLOAT_EQ (record (p).asset->tune.load(), 3.25f) << p;
        EXPECT_EQ (processor->getStatus().text, "Relinked " + tsr::padCode (p));
    }
    {
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        auto value = processor->sampleBanks.slot (60);
        value.filePath = "/gone/again/Chopped.wav";
        value.state = LoadState::fileMissing;
        processor->sampleBanks.setSlot (60, value);
    }
    const auto statusesBefore = statuses.size();
    processor->poolEdits.relinkPoolSlot (60, again);
    ASSERT_TRUE (awaitNoLoadingSlots());
    ASSERT_NE (slot (60).asset, nullptr);
    EXPECT_FLOAT_EQ (slot (60).asset->tune.load(), 3.25f);
    EXPECT_EQ (statuses.size(), statusesBefore) << "nothing to say";
    EXPECT_EQ (markersUnder (again.getFullPathName()), chopped);
}

} // namespace
