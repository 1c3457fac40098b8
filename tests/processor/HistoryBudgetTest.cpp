// The undo history's bound on memory: only samples that nothing but its steps keep alive count
// against its budget of bytes. A sample still on a pad, in a pool slot or held by another step
// costs it nothing, the floor of 60 steps stays for edits that hold no sample of their own, and
// when the budget is exceeded the oldest steps go only as far as it takes to free samples.

#include "EditFixture.h"

#include "processor/EditHistory.h"

#include <atomic>
#include <cstdlib>

namespace
{
using tsr::SampleAsset;

constexpr int songRate = 48000;
constexpr int songFrames = 3 * 60 * songRate; // three minutes
constexpr int songMipLevels = 5;              // the full rate and four halvings, as the loader makes

/** One block of silence, never written, that every song's channels read. calloc leaves its
    pages untouched where the system hands out zeroed memory, so the songs claim their bytes
    without spending them. */
float* silence()
{
    static float* const block =
        static_cast<float*> (std::calloc ((size_t)songFrames + 2 * SampleAsset::guardFrames, sizeof (float)));
    return block;
}

juce::AudioBuffer<float> oneSilentFrame()
{
    juce::AudioBuffer<float> audio (2, 1);
    audio.clear();
    return audio;
}

/** A three-minute stereo song as the loader holds one (mip levels included), reading shared
    silence; it counts its destruction. */
class SilentSong : public SampleAsset
{
public:
    SilentSong (const juce::File& source, std::atomic<int>& destroyedCounter)
        : SampleAsset (oneSilentFrame(), songRate, source.getFileNameWithoutExtension(), source),
          destroyed (destroyedCounter)
    {
        float* const channels[] = {silence(), silence()};
        mipLevels.clear();
        int frames = songFrames;
        for (int level = 0; level < songMipLevels; ++level, frames = (frames + 1) / 2)
        {
            MipLevel mip;
            mip.audio.setDataToReferTo (channels, 2, frames + 2 * guardFrames);
            mip.frames = frames;
            mipLevels.push_back (std::move (mip));
        }
        length = songFrames;
        numChannels = 2;
    }

    ~SilentSong() override { destroyed.fetch_add (1); }

    /** What one song holds, from its shape alone: every level's frames and guards, in floats. */
    static size_t bytes()
    {
        size_t floats = 0;
        int frames = songFrames;
        for (int level = 0; level < songMipLevels; ++level, frames = (frames + 1) / 2)
            floats += 2 * ((size_t)frames + 2 * SampleAsset::guardFrames);
        return floats * sizeof (float);
    }

private:
    std::atomic<int>& destroyed;
};

class HistoryBudgetTest : public tsr::test::EditFixture
{
protected:
    HistoryBudgetTest()
    {
        processor->assetPool.setClockForTesting ([this] { return poolSeconds; });
    }

    // The songs still held count into this fixture's counter as they go.
    ~HistoryBudgetTest() override { processor.reset(); }

    /** A song as a finished file load leaves it: cached by the asset pool, on the pad as the
        step of that name, and in a slot of the sample pool within the same step. */
    SampleAsset::Ptr loadSong (int pad, const juce::String& name)
    {
        SampleAsset::Ptr song = new SilentSong (folder.file (name + ".wav"), destroyed);
        ++made;
        processor->assetPool.addAsset (song);
        processor->padEdits.setPadSample (pad, song, 0, song->length, -1, "Load " + name + ".wav", true);
        processor->poolEdits.addToSampleBanks (song);
        return song;
    }

    /** One step of the pattern editor that holds no sample. */
    void drawNote (int start)
    {
        const auto before = processor->sequenceEdits.captureSequence ({3}, -1);
        processor->sequencerModel.getPattern (0).addEvent (3, {start * 240, 240, 100, false});
        ASSERT_TRUE (processor->sequenceEdits.commitSequenceEdit (before, "Draw notes", true));
    }

    /** Lets the asset pool's cache drop what nothing else holds (it waits 3 idle seconds). */
    void idlePool()
    {
        for (int tick = 0; tick < 3; ++tick)
        {
            poolSeconds += 2.0;
            processor->assetPool.timerCallback();
        }
    }

    int alive() const { return made - destroyed.load(); }

    std::atomic<int> destroyed{0};
    int made = 0;
    double poolSeconds = 1000.0;
};

// Twenty notes drawn, then four three-minute songs loaded onto A01 to A04, together more than
// the history's budget. Each song stays on its pad and in its pool slot, so dropping steps would
// free nothing: all 24 steps stay and the last "Draw notes" can be undone.
TEST_F (HistoryBudgetTest, SongsOnPadsCostTheHistoryNothing)
{
    ASSERT_GT (4 * SilentSong::bytes(), tsr::EditHistory::maxHeldBytes) << "the songs must exceed the budget";
    for (int n = 0; n < 20; ++n)
        drawNote (n);
    for (int p = 0; p < 4; ++p)
        loadSong (p, "song " + juce::String (p + 1));
    ASSERT_EQ (processor->sampleBanks.findSlotByPath (folder.file ("song 4.wav").getFullPathName()), 3);

    EXPECT_EQ (history().getUndoDescriptions().size(), 24);
    for (int p = 4; --p >= 0;)
    {
        EXPECT_EQ (history().getUndoDescription(), "Load song " + juce::String (p + 1) + ".wav");
        ASSERT_TRUE (history().undo());
    }
    EXPECT_EQ (history().getUndoDescription(), "Draw notes");
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (processor->sequencerModel.getPattern (0).laneEvents (3).size(), 19u);
}

// Seventy notes drawn, then one step that loads five songs onto pads and the pool, more than the
// budget. The songs belong to the newest step, which never goes; the steps before it hold no
// sample and dropping them frees nothing, so none of them goes either.
TEST_F (HistoryBudgetTest, StepsWithoutSamplesOfTheirOwnKeepTheFloor)
{
    for (int n = 0; n < 70; ++n)
        drawNote (n);
    tsr::EditHistory::begin (history(), "Load five");
    for (int p = 0; p < 5; ++p)
    {
        SampleAsset::Ptr song = new SilentSong (folder.file ("five " + juce::String (p) + ".wav"), destroyed);
        ++made;
        processor->padEdits.setPadSample (p, song, 0, 0, -1, {}, false);
    }
    EXPECT_EQ (history().getUndoDescriptions().size(), 71);

    // Undone, the step alone holds all five songs; a new edit sets it aside as the redo branch
    // JUCE keeps until the next discarded branch replaces it. It still frees nothing to drop
    // the steps before.
    ASSERT_TRUE (history().undo());
    processor->samplerEngine.releaseUnusedAssets(); // as the processor's timer does
    drawNote (70);
    EXPECT_EQ (history().getUndoDescriptions().size(), 71);
    EXPECT_GE (history().getUndoDescriptions().size(), tsr::EditHistory::minTransactions);
    EXPECT_EQ (alive(), 5);

    tsr::EditHistory::clear (history());
    processor->samplerEngine.releaseUnusedAssets();
    EXPECT_EQ (alive(), 0) << "the branch set aside goes with the history";
}

// A take recorded again and again into the same file and loaded onto A02 each time: the take
// the next one replaces is kept alive by the history alone (its pad and its pool slot hold the
// newer take, and the asset pool's cache lets go of what nothing else holds). Past the budget the
// oldest steps go, below the floor of 60 when need be, and so do the takes only they held: the
// steps kept hold just the takes that fit the budget.
TEST_F (HistoryBudgetTest, StepsThatAloneHoldSongsGoPastTheBudgetAndTheSongsWithThem)
{
    const int songsInBudget = (int)(tsr::EditHistory::maxHeldBytes / SilentSong::bytes());
    ASSERT_GE (songsInBudget, 1);
    drawNote (0);
    constexpr int songs = 12;
    std::vector<const SampleAsset*> takes; // only to tell them apart
    for (int i = 0; i < songs; ++i)
    {
        takes.push_back (loadSong (1, "take").get());
        processor->samplerEngine.releaseUnusedAssets(); // as the processor's timer does
        idlePool();
        EXPECT_LE (alive(), 1 + songsInBudget) << i;
    }
    EXPECT_EQ (alive(), 1 + songsInBudget);
    const auto steps = history().getUndoDescriptions();
    EXPECT_EQ (steps.size(), songsInBudget) << "songs past the budget outweigh the floor";
    EXPECT_FALSE (steps.contains ("Draw notes"));

    // What stayed undoes take by take, the pool slot with the pad.
    const auto slot = processor->sampleBanks.findSlotByPath (folder.file ("take.wav").getFullPathName());
    ASSERT_GE (slot, 0);
    for (int i = songs - 1; history().canUndo(); --i)
    {
        EXPECT_EQ (history().getUndoDescription(), "Load take.wav");
        ASSERT_TRUE (history().undo());
        EXPECT_EQ (record (1).asset.get(), takes[(size_t)i - 1]) << i;
        EXPECT_EQ (this->slot (slot).asset.get(), takes[(size_t)i - 1]) << i;
    }

    tsr::EditHistory::clear (history());
    processor->padEdits.clearPad (1);
    tsr::EditHistory::clear (history());
    processor->sampleBanks.clearAll();
    processor->samplerEngine.releaseUnusedAssets();
    idlePool();
    EXPECT_EQ (alive(), 0);
}

} // namespace
