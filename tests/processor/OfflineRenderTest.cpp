// Offline render of one pad, checked against answers known from the signal: a sine's pitch
// and length under tuning, a delay echo that keeps the render going, the trim to 50 ms after
// the last audible frame, the clip-safe gain, cancel and the request's capture.

#include "engine/model/PadParamRules.h"
#include "engine/model/PadTable.h"
#include "processor/OfflineRender.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tsr
{
namespace
{
constexpr double rate = 44100.0;

int row (const char* id)
{
    return paramIndexForId (id);
}

/** A mono sine of amplitude level, seconds long, analysed like a loaded sample. */
SampleAsset::Ptr sineAsset (double hz, double seconds, float level)
{
    const int frames = (int)(seconds * rate);
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, level * (float)std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    SampleAsset::Ptr asset = new SampleAsset (audio, rate, "sine", juce::File());
    asset->analyse();
    return asset;
}

/** A request for a pad playing the whole asset with default parameters. */
RenderRequest requestFor (SampleAsset::Ptr asset)
{
    RenderRequest request;
    request.pad = 0;
    request.asset = asset;
    for (int i = 0; i < numPadParams; ++i)
        request.padParams[(size_t)i] = padParamTable[(size_t)i].defaultValue;
    request.slotParams = request.padParams;
    request.regionEnd = request.loopEnd = asset != nullptr ? asset->length : 0;
    return request;
}

/** Upward zero crossings per second of the left channel over [from, to) frames. */
double pitchOf (const juce::AudioBuffer<float>& audio, int from, int to)
{
    const float* x = audio.getReadPointer (0);
    int first = -1, last = -1, count = 0;
    for (int i = from + 1; i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

int lastAudibleFrame (const juce::AudioBuffer<float>& audio)
{
    for (int i = audio.getNumSamples(); --i >= 0;)
        if (std::abs (audio.getSample (0, i)) >= 0.000016f || std::abs (audio.getSample (1, i)) >= 0.000016f)
            return i;
    return -1;
}

TEST (OfflineRender, FailuresComeBackAsSentences)
{
    auto request = requestFor (nullptr);
    auto result = renderPad (request, nullptr, nullptr);
    EXPECT_EQ (result.error, "The pad has no sample.");
    EXPECT_EQ (result.buffer.getNumSamples(), 0);

    // A sample of three frames gives the voice nothing it can play.
    juce::AudioBuffer<float> tiny (1, 3);
    tiny.clear();
    SampleAsset::Ptr asset = new SampleAsset (tiny, rate, "tiny", juce::File());
    asset->analyse();
    result = renderPad (requestFor (asset), nullptr, nullptr);
    EXPECT_EQ (result.error, "Nothing to render (empty region).");

    juce::AudioBuffer<float> quiet (1, 4410);
    quiet.clear();
    SampleAsset::Ptr silent = new SampleAsset (quiet, rate, "quiet", juce::File());
    silent->analyse();
    result = renderPad (requestFor (silent), nullptr, nullptr);
    EXPECT_EQ (result.error, "The render is silent.");
    EXPECT_EQ (result.buffer.getNumSamples(), 0);

    std::atomic<bool> cancel{true};
    std::atomic<float> progress{0.0f};
    result = renderPad (requestFor (sineAsset (440.0, 0.5, 0.5f)), &progress, &cancel);
    EXPECT_EQ (result.error, "Cancelled.");
    EXPECT_EQ (result.buffer.getNumSamples(), 0);
}

struct TuneCase
{
    const char* param;
    float value;
    double expectedHz;
    double bodySeconds;
};

// A 0.5 s sine of 440 Hz: a pitch up an octave plays twice as fast and half as long; STRETCH
// at speed 2 keeps the pitch and halves the length.
constexpr std::array<TuneCase, 4> tuneCases{{
    {"tune", 0.0f, 440.0, 0.5},
    {"tune", 12.0f, 880.0, 0.25},
    {"fine", -100.0f, 415.30, 0.5 * 1.0594631},
    {"speed", 2.0f, 440.0, 0.25},
}};

TEST (OfflineRender, DryRenderFollowsPitchAndLength)
{
    const auto asset = sineAsset (440.0, 0.5, 0.5f);
    for (const auto& c : tuneCases)
    {
        SCOPED_TRACE (juce::String (c.param) + " " + juce::String (c.value));
        auto request = requestFor (asset);
        request.withEffects = false;
        request.padParams[(size_t)row (c.param)] = c.value;
        if (juce::String (c.param) == "speed")
            request.padParams[(size_t)row ("timemode")] = 1.0f;

        std::atomic<float> progress{0.0f};
        const auto result = renderPad (request, &progress, nullptr);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_EQ (progress.load(), 1.0f);
        EXPECT_EQ (result.buffer.getNumChannels(), 2);
        EXPECT_EQ (result.gainDb, 0.0f);

        // Without effects the render stops with the first block after the voice has ended:
        // the body rounded up to whole blocks, a release's few blocks at most.
        const int bodyFrames = (int)(c.bodySeconds * rate);
        EXPECT_GE (result.buffer.getNumSamples(), bodyFrames - 512);
        EXPECT_LE (result.buffer.getNumSamples(), bodyFrames + 4 * 512);
        EXPECT_NEAR (pitchOf (result.buffer, 2000, bodyFrames - 2000), c.expectedHz, c.expectedHz * 0.01);

        // Faded out over the last 5 ms.
        EXPECT_LT (std::abs (result.buffer.getSample (0, result.buffer.getNumSamples() - 1)), 0.5f / 200.0f);
    }
}

// A looping pad is released after one pass of its region at the voice's own speed. Synced
// from 60 to 120 BPM it plays twice as fast, so its 0.5 s region lasts 0.25 s: a length taken
// from pitch alone would keep it looping for 0.5 s.
TEST (OfflineRender, SyncedLoopIsReleasedAfterOnePass)
{
    const auto asset = sineAsset (440.0, 0.5, 0.5f);
    auto request = requestFor (asset);
    request.withEffects = false;
    request.bpm = 120.0;
    request.padParams[(size_t)row ("loopmode")] = 1.0f;
    request.padParams[(size_t)row ("sync")] = 1.0f;
    request.padParams[(size_t)row ("srcbpm")] = 60.0f;

    const auto result = renderPad (request, nullptr, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const int bodyFrames = (int)(0.25 * rate);
    EXPECT_GE (result.buffer.getNumSamples(), bodyFrames - 512);
    EXPECT_LE (result.buffer.getNumSamples(), bodyFrames + 8 * 512);
    EXPECT_NEAR (pitchOf (result.buffer, 2000, bodyFrames - 2000), 880.0, 8.8);
}

// A 20 ms burst through a delay of 1.2 s without feedback: the echo arrives 1.2 s in, and the
// render goes on until 1.5 s of quiet blocks have passed, then keeps only 50 ms after the
// last frame at or above 0.000016.
TEST (OfflineRender, DelayTailKeepsRenderingThenTrims)
{
    auto request = requestFor (sineAsset (1000.0, 0.02, 0.5f));
    request.padParams[(size_t)row ("dly_on")] = 1.0f;
    request.padParams[(size_t)row ("dly_sync")] = 0.0f;
    request.padParams[(size_t)row ("dly_time")] = 1200.0f;
    request.padParams[(size_t)row ("dly_fb")] = 0.0f;
    request.padParams[(size_t)row ("dly_mix")] = 0.5f;
    request.padParams[(size_t)row ("dly_model")] = 2.0f; // CLEAN

    const auto result = renderPad (request, nullptr, nullptr);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& audio = result.buffer;
    const int echoStart = (int)(1.2 * rate);
    ASSERT_GT (audio.getNumSamples(), echoStart + 441);
    EXPECT_GT (audio.getMagnitude (0, echoStart - 441, 2 * 441 + (int)(0.02 * rate)), 0.05f);
    EXPECT_LT (audio.getMagnitude (0, (int)(0.3 * rate), (int)(0.8 * rate)), 0.001f);

    const int last = lastAudibleFrame (audio);
    EXPECT_EQ (audio.getNumSamples(), last + 1 + (int)(0.05 * rate));

    // The same request without effects stops right after the burst.
    request.withEffects = false;
    EXPECT_LT (renderPad (request, nullptr, nullptr).buffer.getNumSamples(), (int)(0.2 * rate));
}

TEST (OfflineRender, TwoRendersAreIdentical)
{
    auto request = requestFor (sineAsset (220.0, 0.3, 0.5f));
    request.padParams[(size_t)row ("rev_on")] = 1.0f;
    request.padParams[(size_t)row ("cho_on")] = 1.0f;
    request.padParams[(size_t)row ("col_on")] = 1.0f;
    const auto a = renderPad (request, nullptr, nullptr);
    const auto b = renderPad (request, nullptr, nullptr);
    ASSERT_TRUE (a.error.isEmpty()) << a.error;
    ASSERT_EQ (a.buffer.getNumSamples(), b.buffer.getNumSamples());
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (a.buffer.getReadPointer (c), b.buffer.getReadPointer (c),
                                sizeof (float) * (size_t)a.buffer.getNumSamples()),
                   0);
}

// The same pad 6 dB hotter: the render is scaled so its peak is 0.966, by exactly the gain
// that the quieter render's peak predicts.
TEST (OfflineRender, HotRenderIsScaledBelowClipping)
{
    const auto asset = sineAsset (440.0, 0.3, 0.9f);
    auto request = requestFor (asset);
    request.withEffects = false;
    request.padParams[(size_t)row ("volume")] = -6.0f;
    const auto quiet = renderPad (request, nullptr, nullptr);
    ASSERT_TRUE (quiet.error.isEmpty());
    EXPECT_EQ (quiet.gainDb, 0.0f);
    const float quietPeak = std::max (quiet.buffer.getMagnitude (0, 0, quiet.buffer.getNumSamples()),
                                      quiet.buffer.getMagnitude (1, 0, quiet.buffer.getNumSamples()));
    ASSERT_LT (quietPeak, 0.966f);

    request.padParams[(size_t)row ("volume")] = 6.0f;
    const auto hot = renderPad (request, nullptr, nullptr);
    const float hotPeak = std::max (hot.buffer.getMagnitude (0, 0, hot.buffer.getNumSamples()),
                                    hot.buffer.getMagnitude (1, 0, hot.buffer.getNumSamples()));
    const double rawPeak = quietPeak * std::pow (10.0, 12.0 / 20.0);
    ASSERT_GT (rawPeak, 0.966);
    EXPECT_NEAR (hotPeak, 0.966f, 1.0e-4f);
    EXPECT_NEAR (hot.gainDb, 20.0 * std::log10 (0.966 / rawPeak), 0.02);
}

// A looping pad held for 3 s with a limit of 1 s stops at 1 s rounded up to a whole block.
TEST (OfflineRender, LongestRenderStopsAtItsLimit)
{
    auto request = requestFor (sineAsset (440.0, 3.0, 0.5f));
    request.withEffects = false;
    request.maxSeconds = 1.0;
    const auto result = renderPad (request, nullptr, nullptr);
    ASSERT_TRUE (result.error.isEmpty());
    EXPECT_EQ (result.buffer.getNumSamples(), 87 * 512); // 44100 frames rounded up to blocks
}

// The request copies the pad's row, order, region, loop and bank tune, and the sample slot's
// chain only when one of that slot's modules is on.
TEST (OfflineRender, RequestCapturesPadAndSlot)
{
    PadTable pads;
    const auto asset = sineAsset (440.0, 1.0, 0.5f);
    const int pad = 17; // B02
    pads.setPadSample (pad, asset, 100, 30000);
    pads.setLoop (pad, 200, 20000);
    pads.setParam (pad, row ("tune"), 5.0f);
    pads.setChainOrder (pad, ChainOrder{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}});
    pads.setBankTune (1, 2.0f, 50.0f);

    RenderRequest plain (pads, pad, 48000.0, 97.0);
    EXPECT_EQ (plain.asset, asset);
    EXPECT_EQ (plain.padParams[(size_t)row ("tune")], 5.0f);
    EXPECT_EQ (plain.padOrder, (ChainOrder{{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}}).pack());
    EXPECT_EQ (plain.regionStart, 100);
    EXPECT_EQ (plain.regionEnd, 30000);
    EXPECT_EQ (plain.loopStart, 200);
    EXPECT_EQ (plain.loopEnd, 20000);
    EXPECT_EQ (plain.sampleRate, 48000.0);
    EXPECT_EQ (plain.bpm, 97.0);
    EXPECT_FLOAT_EQ (plain.bankTune, 2.5f);
    EXPECT_EQ (plain.slot, -1);
    EXPECT_EQ (plain.velocity, 1.0f);
    EXPECT_TRUE (plain.withEffects);
    EXPECT_EQ (plain.maxSeconds, 60.0);

    asset->bankSlot.store (3);
    EXPECT_EQ (RenderRequest (pads, pad, 48000.0, 97.0).slot, -1); // the slot's chain is all off
    pads.setParam (PadTable::firstSlotRow + 3, row ("eq_on"), 1.0f);
    const RenderRequest withSlot (pads, pad, 48000.0, 97.0);
    EXPECT_EQ (withSlot.slot, 3);
    EXPECT_EQ (withSlot.slotParams[(size_t)row ("eq_on")], 1.0f);
    asset->bankSlot.store (-1);
}

} // namespace
} // namespace tsr
