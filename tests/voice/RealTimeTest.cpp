#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

// The whole life of a voice on the audio thread, in every engine and time mode: start,
// blocks, note-off, retrigger onto another sample, steal and end, with transients and mip
// levels in play. Any allocation, free or lock inside aborts the test.
TEST (RealTime, VoiceLifeNeitherAllocatesNorLocks)
{
    const auto first = sineAsset (330.0, 44100.0, 30000, 2);
    const auto second = sineAsset (550.0, engineRate, 20000, 1);
    first->transients = {5000, 15000};
    const VoiceClock clock{engineRate, 128.0, nullptr};
    std::array<float, 512> left{}, right{};

    for (int engine = 0; engine < 3; ++engine)
        for (const float timeMode : {0.0f, 1.0f})
        {
            const auto params = padParams()
                                    .set ("engine", (float)engine)
                                    .set ("timemode", timeMode)
                                    .set ("loopmode", 2.0f)
                                    .set ("sync", 1.0f)
                                    .set ("srcbpm", 100.0f)
                                    .set ("drift", 0.5f);
            Voice voice;
            voice.prepare (engineRate);
            test::runOnAudioThread (
                [&]
                {
                    voice.start (triggerFor (first), params.data(), clock);
                    for (int block = 0; block < 40; ++block)
                        voice.render (left.data(), right.data(), 512, params.data(), clock);
                    voice.noteOff();
                    voice.render (left.data(), right.data(), 512, params.data(), clock);
                    voice.start (triggerFor (second), params.data(), clock);
                    voice.render (left.data(), right.data(), 512, params.data(), clock);
                    voice.fadeOut();
                    for (int block = 0; block < 4; ++block)
                        voice.render (left.data(), right.data(), 512, params.data(), clock);
                });
            EXPECT_EQ (voice.state, 0) << "engine " << engine << " time mode " << timeMode;
            EXPECT_EQ (voice.asset, nullptr);
        }
}

} // namespace
} // namespace tsr
