#include "AudioFileFixtures.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using tsr::AssetPool;
using tsr::SampleAsset;
using tsr::test::AudioFileFixtures;

// A pool, a folder with one short tone, and a record of every callback in the order it ran.
//
//   loadFile (kick.wav) ──► loader thread ──► completion (message thread) ──► callbacks
//                 └─ cached? answered before loadFile returns
class AssetPoolTest : public ::testing::Test
{
protected:
    struct Answer
    {
        int request;
        SampleAsset::Ptr asset;
        juce::String error;
    };

    AssetPoolTest()
    {
        AudioFileFixtures::write (kick, AudioFileFixtures::tones (2, 4410, 44100.0), 44100.0);
        pool->setClockForTesting ([this] { return now; });
    }

    void request (const juce::File& file, int id)
    {
        pool->loadFile (file,
                        [this, id] (SampleAsset::Ptr asset, const juce::String& error) {
                            answers.push_back ({id, asset, error});
                        });
    }

    bool awaitAnswers (size_t count)
    {
        return tsr::test::pumpMessagesUntil ([this, count] { return answers.size() >= count; }, 30000);
    }

    tsr::test::TempFolder folder;
    juce::File kick = folder.file ("kick.wav");
    std::unique_ptr<AssetPool> pool = std::make_unique<AssetPool>();
    double now = 100.0;
    std::vector<Answer> answers;
};

TEST_F (AssetPoolTest, JoinedRequestsShareOneDecodeAndAnswerInRequestOrder)
{
    for (int id = 0; id < 3; ++id)
        request (kick, id);
    EXPECT_TRUE (answers.empty());

    ASSERT_TRUE (awaitAnswers (3));
    tsr::test::pumpMessages();
    ASSERT_EQ (answers.size(), 3u);
    for (int id = 0; id < 3; ++id)
    {
        EXPECT_EQ (answers[(size_t)id].request, id);
        EXPECT_EQ (answers[(size_t)id].error, "");
        // Two decodes could never yield one object.
        EXPECT_EQ (answers[(size_t)id].asset, answers[0].asset);
    }
    ASSERT_NE (answers[0].asset, nullptr);
    EXPECT_EQ (pool->findCached (kick), answers[0].asset);
}

TEST_F (AssetPoolTest, ACachedFileIsAnsweredBeforeLoadFileReturns)
{
    request (kick, 0);
    ASSERT_TRUE (awaitAnswers (1));

    request (kick, 1);
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[1].asset, answers[0].asset);
    EXPECT_EQ (answers[1].error, "");
}

TEST_F (AssetPoolTest, AFailedLoadLeavesNothingCachedAndJoinedRequestsShareItsError)
{
    const auto broken = folder.file ("broken.wav");
    broken.replaceWithText ("not a sound");

    request (broken, 0);
    request (broken, 1);
    ASSERT_TRUE (awaitAnswers (2));
    const juce::String expected = "Could not decode broken.wav (damaged or unsupported encoding).";
    EXPECT_EQ (answers[0].error, expected);
    EXPECT_EQ (answers[1].error, expected);
    EXPECT_EQ (answers[0].asset, nullptr);
    EXPECT_EQ (pool->findCached (broken), nullptr);

    // The next request decodes afresh, so a repaired file now loads.
    ASSERT_TRUE (kick.copyFileTo (broken));
    request (broken, 2);
    ASSERT_TRUE (awaitAnswers (3));
    EXPECT_EQ (answers[2].error, "");
    EXPECT_NE (answers[2].asset, nullptr);
}

TEST_F (AssetPoolTest, ACallbackThatAsksAgainIsAnsweredFromTheCache)
{
    pool->loadFile (kick, [this] (SampleAsset::Ptr, const juce::String&) { request (kick, 1); });
    ASSERT_TRUE (awaitAnswers (1));
    EXPECT_NE (answers[0].asset, nullptr);
}

// The pool's own reference is the only one left: released on the first tick that finds it idle
// for more than 3 seconds, never while anyone else holds it.
TEST_F (AssetPoolTest, AnAssetHeldByThePoolAloneIsReleasedAfterMoreThanThreeSeconds)
{
    request (kick, 0);
    ASSERT_TRUE (awaitAnswers (1));
    SampleAsset::Ptr pad = answers[0].asset;
    answers.clear();

    pool->timerCallback();
    now += 60.0;
    pool->timerCallback();
    EXPECT_EQ (pool->findCached (kick), pad) << "held by a pad";

    pad = nullptr;
    pool->timerCallback(); // idle from now on
    now += 3.0;
    pool->timerCallback();
    ASSERT_NE (pool->findCached (kick), nullptr) << "exactly 3 seconds is not yet more";

    // A new holder in the meantime restarts the wait.
    pad = pool->findCached (kick);
    pool->timerCallback();
    pad = nullptr;
    now += 0.5;
    pool->timerCallback();
    now += 3.0;
    pool->timerCallback();
    ASSERT_NE (pool->findCached (kick), nullptr);

    now += 0.01;
    pool->timerCallback();
    EXPECT_EQ (pool->findCached (kick), nullptr);

    // Gone from the pool, so the next request decodes the file again.
    request (kick, 1);
    EXPECT_TRUE (answers.empty());
    ASSERT_TRUE (awaitAnswers (1));
    EXPECT_NE (answers[0].asset, nullptr);
}

TEST_F (AssetPoolTest, AddedAssetsAreCachedUnderTheirFileAndReleasedLikeLoadedOnes)
{
    SampleAsset::Ptr rendered =
        new SampleAsset (AudioFileFixtures::tones (1, 64, 44100.0), 44100.0, "render", kick);
    SampleAsset::Ptr unnamed =
        new SampleAsset (AudioFileFixtures::tones (1, 64, 44100.0), 44100.0, "take", {});
    pool->addAsset (rendered);
    pool->addAsset (rendered);
    pool->addAsset (unnamed);
    pool->addAsset (nullptr);
    EXPECT_EQ (pool->findCached (kick), rendered);
    EXPECT_EQ (rendered->getReferenceCount(), 2);
    EXPECT_EQ (unnamed->getReferenceCount(), 2);

    // The collect step moves a copied asset to its new path through the entry.
    const auto copy = folder.file ("copy/kick.wav");
    pool->pathMapEntry (kick.getFullPathName()) = nullptr;
    pool->pathMapEntry (copy.getFullPathName()) = rendered.get();
    EXPECT_EQ (pool->findCached (copy), rendered);

    unnamed = nullptr;
    rendered = nullptr;
    pool->timerCallback();
    now += 3.5;
    pool->timerCallback();
    EXPECT_EQ (pool->findCached (copy), nullptr);
}

// A sample lent to the pool for a while (the tap-chop audition's) goes back at once, cache
// entry and all, without waiting for the release timer; unknown assets are ignored.
TEST_F (AssetPoolTest, AReleasedAssetIsLetGoAtOnceWithItsCacheEntry)
{
    SampleAsset::Ptr lent = new SampleAsset (AudioFileFixtures::tones (1, 64, 44100.0), 44100.0, "lent", kick);
    SampleAsset::Ptr other =
        new SampleAsset (AudioFileFixtures::tones (1, 64, 44100.0), 44100.0, "other", folder.file ("other.wav"));
    pool->addAsset (lent);
    pool->addAsset (other);
    ASSERT_EQ (lent->getReferenceCount(), 2);

    pool->releaseAsset (lent.get());
    EXPECT_EQ (lent->getReferenceCount(), 1);
    EXPECT_FALSE (pool->holds (lent.get()));
    EXPECT_EQ (pool->findCached (kick), nullptr);
    EXPECT_EQ (pool->findCached (folder.file ("other.wav")), other) << "the other asset stays";

    pool->releaseAsset (lent.get());
    pool->releaseAsset (nullptr);
    EXPECT_EQ (lent->getReferenceCount(), 1);
    EXPECT_TRUE (pool->holds (other.get()));

    // An idle asset released before the timer lets it go leaves no idle time behind.
    other = nullptr;
    pool->timerCallback();
    auto* idle = pool->findCached (folder.file ("other.wav")).get();
    ASSERT_NE (idle, nullptr);
    pool->releaseAsset (idle);
    EXPECT_EQ (pool->findCached (folder.file ("other.wav")), nullptr);
    now += 10.0;
    pool->timerCallback();
}

TEST_F (AssetPoolTest, DestroyingThePoolWhileAJobRunsCallsNoCallback)
{
    // Long enough that the loader is still decoding when the pool goes.
    const auto longFile = folder.file ("long.wav");
    AudioFileFixtures::write (longFile, AudioFileFixtures::tones (2, 44100 * 120, 44100.0), 44100.0);

    request (longFile, 0);
    request (kick, 1);
    pool.reset();
    tsr::test::pumpMessages (200);
    EXPECT_TRUE (answers.empty());
}

TEST_F (AssetPoolTest, ACompletionQueuedWhenThePoolGoesIsDropped)
{
    request (kick, 0);
    // The message thread does not run: the job finishes and its completion waits in the queue.
    juce::Thread::sleep (500);
    pool.reset();
    tsr::test::pumpMessages (200);
    EXPECT_TRUE (answers.empty());
}

TEST_F (AssetPoolTest, TellsWhichFilesItReads)
{
    // JUCE builds its Windows Media reader only with Microsoft's headers, not with MinGW.
#if JUCE_USE_WINDOWS_MEDIA_FORMAT
    EXPECT_EQ (pool->supportedWildcards(),
               "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;*.mp3;*.wmv;*.asf;*.wm;*.wma;*.opus");
#else
    EXPECT_EQ (pool->supportedWildcards(), "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;*.mp3;*.opus");
#endif

    constexpr std::array supported{
        std::pair{"a.wav", true},  std::pair{"b.WAV", true},     std::pair{"c.aif", true},
        std::pair{"d.flac", true}, std::pair{"e.Ogg", true},     std::pair{"f.mp3", true},
        std::pair{"g.opus", true}, std::pair{"h.txt", false},    std::pair{"wav", false},
        std::pair{"i.", false},    std::pair{"j.wav.zip", false}};
    for (const auto& [name, expected] : supported)
        EXPECT_EQ (pool->isSupportedFile (folder.file (name)), expected) << name;
}

} // namespace
