#include "ModelAssets.h"
#include "engine/model/PadTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tsr
{
namespace
{
// A stand-in audio thread reads rows 0 … 7 block after block, as the engine does: the
// parameter values, the published sample with its region and loop, and the sample's audio,
// while the message thread puts new samples on those pads, clears them and edits values.
// Run under ThreadSanitizer (TSR_TSAN) this shows the sharing is free of data races and that
// no sample is freed while the audio thread can still read it (the replaced ones wait in the
// table until the audio thread has stopped, as the engine's keeper would hold them).
TEST (PadTableThreading, AudioThreadReadsWhileSamplesChange)
{
    constexpr int rowsInPlay = 8;
    constexpr int edits = 3000;

    PadTable table;
    table.setAudioReaderAttached (true); // as the engine does: replaced samples wait
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    double checksum = 0.0;

    std::thread audio (
        [&]
        {
            std::array<float, numPadParams> snapshot{};
            while (!done.load())
            {
                for (int r = 0; r < rowsInPlay; ++r)
                {
                    auto& row = table.row (r);
                    row.copyValues (snapshot);
                    checksum += snapshot[0] + (double)table.chainOrder (r).slots[0];
                    if (auto* sample = row.publishedSample())
                    {
                        const int end = std::clamp (row.regionEnd.load(), 0, sample->length);
                        const int start = std::clamp (row.loopStart.load(), 0, end);
                        const float* audioData = sample->channelData (0);
                        checksum += audioData[start] + audioData[std::max (end - 1, 0)] + sample->peak;
                        row.hitCount.fetch_add (1);
                        row.playhead.store ((float)start);
                    }
                }
                blocks.fetch_add (1);
            }
        });

    for (int i = 0; i < edits; ++i)
    {
        const int r = i % rowsInPlay;
        switch (i % 4)
        {
            case 0:
            case 1:
                table.setPadSample (r, test::makeAsset (64 + i % 100), i % 50, 0);
                break;
            case 2:
                table.setParam (r, 0, (float)(i % 24) - 12.0f);
                table.setRegion (r, i % 30, 60);
                table.moveChainSlot (r, i % 10, (i / 10) % 10);
                break;
            default:
                table.clearPad (r);
                break;
        }
    }

    // Let the audio thread run a few blocks with the last samples in place before it stops.
    const auto seen = blocks.load();
    while (blocks.load() < seen + 3)
        std::this_thread::yield();
    done.store (true);
    audio.join();

    std::vector<SampleAsset::Ptr> replaced;
    table.takeReplacedSamples (replaced);
    EXPECT_GT (replaced.size(), 0u);
    EXPECT_TRUE (std::isfinite (checksum));
}

} // namespace
} // namespace tsr
