// RELINK MISSING... on the PROJECT page: one walk of the chosen folder, off the message thread,
// finds every missing pad's and slot's file by its exact name (when several sub-folders hold it,
// the one whose folders match the missing path's most), whichever separator the stored path uses.

#include "MidiProjectSupport.h"
#include "PadTestSupport.h"
#include "processor/RelinkIndex.h"
#include "support/MessagePump.h"
#include "ui/panels/ProjectPanel.h"

#include <array>

namespace tsr::test
{
namespace
{
struct ProjectRelink : PageFixture<ui::ProjectPanel>
{
    void makeMissing (int pad, const juce::String& path)
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        processor.padTable.pad (pad).filePath = path;
        processor.padTable.pad (pad).state = LoadState::fileMissing;
    }

    juce::String padPath (int pad)
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        return processor.padTable.pad (pad).filePath;
    }

    juce::File put (const juce::String& relative)
    {
        const auto file = library.file (relative);
        file.getParentDirectory().createDirectory();
        file.create();
        return file;
    }

    /** Clicks RELINK MISSING... and picks the library. */
    void startRelink()
    {
        panel->refresh();
        click (panel->relinkKey);
        ASSERT_FALSE (machine.chooserRequests().empty());
        EXPECT_EQ (machine.chooserRequests().back().title, "Find missing samples in...");
        ASSERT_TRUE (machine.answerChooser ({library.folder()}));
    }

    /** Waits for the walk to end and returns the status its answer sets. The answer is posted
        before the job ends; the loads it starts post their own statuses only once it has run, so
        a call posted now runs after the answer and before any of them. */
    juce::String relinkAnswer()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 120000;
        while (processor.getJobState().busy.load() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        juce::String seen;
        juce::MessageManager::callAsync ([this, &seen] { seen = status(); });
        EXPECT_TRUE (runPostedMessages());
        return seen;
    }

    juce::String relink()
    {
        startRelink();
        return relinkAnswer();
    }

    TempFolder library;
};
} // namespace

TEST_F (ProjectRelink, StoredPathsOfEitherSeparatorFindTheirFileByName)
{
    struct Case
    {
        const char* stored;
        const char* found;
    };
    constexpr std::array cases{Case{"/old/drums/kick.wav", "kick.wav"},
                               Case{"C:\\Samples\\snare.wav", "sub/snare.wav"},
                               Case{"D:\\x\\y/hat one.wav", "sub/deeper/hat one.wav"}};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        put (cases[i].found);
        makeMissing ((int)i, cases[i].stored);
    }
    EXPECT_EQ (relink(), "Relinking 3 file(s)...");
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (padPath ((int)i), library.file (cases[i].found).getFullPathName()) << cases[i].stored;
}

TEST_F (ProjectRelink, NamesMatchLiterallyNotAsWildcards)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "'*' and '?' cannot be part of a Windows file name";
#else
    put ("a/kick.wav"); // what k?ck.wav and k*.wav match as patterns
    put ("b/k?ck.wav");
    put ("c/k*.wav");
    makeMissing (0, "/old/k?ck.wav");
    makeMissing (1, "/old/k*.wav");
    relink();
    EXPECT_EQ (padPath (0), library.file ("b/k?ck.wav").getFullPathName());
    EXPECT_EQ (padPath (1), library.file ("c/k*.wav").getFullPathName());
#endif
}

// Two pads play a "Kick 01.wav" each, from two packs; both files went missing. The library holds
// both packs: each pad finds its own kick, not the first one of the walk.
TEST_F (ProjectRelink, SameNamedFilesFindTheFolderTheyCameFrom)
{
    put ("Packs/808/Kick 01.wav");
    put ("Packs/909/Kick 01.wav");
    makeMissing (0, "C:\\Old\\Packs\\909\\Kick 01.wav");
    makeMissing (1, "/old/Packs/808/Kick 01.wav");
    EXPECT_EQ (relink(), "Relinking 2 file(s)... Kick 01.wav was in 2 places: took the best folder match.");
    EXPECT_EQ (padPath (0), library.file ("Packs/909/Kick 01.wav").getFullPathName());
    EXPECT_EQ (padPath (1), library.file ("Packs/808/Kick 01.wav").getFullPathName());
}

TEST_F (ProjectRelink, NothingFoundSaysSo)
{
    put ("other.wav");
    makeMissing (4, "/old/kick.wav");
    EXPECT_EQ (relink(), "No missing files found in that folder.");
    EXPECT_EQ (padPath (4), "/old/kick.wav");
}

TEST_F (ProjectRelink, MissingSlotsAreRelinkedToo)
{
    put ("deep/er/gone.wav");
    fillSlot (processor, 7, "gone", LoadState::fileMissing);
    makeMissing (0, "/old/kick.wav");
    put ("kick.wav");
    EXPECT_EQ (relink(), "Relinking 2 file(s)...");
    const juce::ScopedLock sl (processor.sampleBanks.getLock());
    EXPECT_EQ (processor.sampleBanks.slot (7).filePath, library.file ("deep/er/gone.wav").getFullPathName());
}

// A missing pad tuned 3 semitones up finds its file, which another pad already plays untuned:
// that pad must not start playing 3 semitones up, so the file keeps its own tune and the
// answer says so.
TEST_F (ProjectRelink, AFoundFileAlreadyInUseKeepsItsOwnSettings)
{
    const auto found = put ("kick.wav").getFullPathName();
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        processor.padTable.pad (1).filePath = found;
        processor.padTable.pad (1).state = LoadState::loaded;
    }
    makeMissing (0, "/old/kick.wav");
    processor.sliceStore.setTune ("/old/kick.wav", 3.0f, 0.0f);
    EXPECT_EQ (relink(), "Relinking 1 file(s)... kick.wav is already in use: the sample keeps its own tune, "
                         "tempo and slices.");
    EXPECT_EQ (padPath (0), found);
    EXPECT_EQ (processor.sliceStore.tuneFor (found), (std::pair<float, float>{0.0f, 0.0f}));
}

// Twenty thousand files in a hundred folders, two of them named like the missing file: the walk
// runs as the processor's job, so the click returns at once; neither folder is like the missing
// file's, so the first one found wins.
TEST_F (ProjectRelink, ALargeFolderIsWalkedOnceOffTheMessageThread)
{
    for (int f = 0; f < 100; ++f)
    {
        const auto folder = library.file ("f" + juce::String (f).paddedLeft ('0', 3));
        ASSERT_TRUE (folder.createDirectory().wasOk());
        for (int i = 0; i < 200; ++i)
            folder.getChildFile ("take " + juce::String (i) + ".wav").create();
    }
    put ("f010/wanted.wav");
    put ("f070/wanted.wav");
    makeMissing (0, "/old/wanted.wav");
    makeMissing (1, "C:\\old\\wanted.wav");

    startRelink();
    // The walk has not answered yet: its answer comes through the message loop.
    EXPECT_EQ (padPath (0), "/old/wanted.wav");
    EXPECT_EQ (processor.getJobName(), "Relinking missing files");
    EXPECT_EQ (relinkAnswer(),
               "Relinking 2 file(s)... wanted.wav was in 2 places: took the best folder match.");
    EXPECT_EQ (processor.getStatus().level, 1);
    EXPECT_EQ (padPath (0), library.file ("f010/wanted.wav").getFullPathName());
    EXPECT_EQ (padPath (1), library.file ("f010/wanted.wav").getFullPathName());
}

TEST (RelinkIndexTest, ACancelledWalkStopsWithWhatItFound)
{
    TempFolder library;
    library.file ("a/one.wav").getParentDirectory().createDirectory();
    library.file ("a/one.wav").create();
    std::atomic<bool> cancel{true};
    std::atomic<float> progress{0.0f};
    EXPECT_TRUE (RelinkIndex::find (library.folder(), {"one.wav"}, &progress, &cancel).empty());
    cancel = false;
    const auto found = RelinkIndex::find (library.folder(), {"one.wav"}, &progress, &cancel);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found.at ("one.wav"), std::vector<juce::File>{library.file ("a/one.wav")});
    EXPECT_FLOAT_EQ (progress.load(), 1.0f);
}

} // namespace tsr::test
