#include "FxTestSupport.h"

#include "engine/dsp/FxOversampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace tsr::dsp
{
namespace
{

// The modules' oversampler runs both channels and both polyphase paths side by side, but it
// must stay JUCE's oversampler at maximum quality in every sample: the same filters, the same
// operations, the same flushing of tiny states. JUCE's own class is the reference, fed the
// same two different channels in blocks of changing sizes (one of them past a quiet stretch,
// where the state flushing acts), up and down, with the oversampled signal changed in between
// as a module would.
TEST (FxOversampler, MatchesJuceOversamplerSampleForSample)
{
    constexpr int maxBlock = 512;
    constexpr std::array blockSizes{512, 1, 37, 256, 7, 500, 64, 3};
    FxOversampler ours (maxBlock);
    juce::dsp::Oversampling<float> juces (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                          false);
    juces.initProcessing (4096);
    EXPECT_EQ (ours.getLatencyInSamples(), juces.getLatencyInSamples());
    EXPECT_EQ (ours.getOversamplingFactor(), juces.getOversamplingFactor());

    unsigned seed = 0x1234567u;
    auto noise = [&seed]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (float)(seed >> 8) / 8388608.0f - 1.0f;
    };

    int frame = 0;
    for (int round = 0; round < 12; ++round)
        for (const int n : blockSizes)
        {
            std::vector<float> left ((size_t)n), right ((size_t)n);
            for (int i = 0; i < n; ++i, ++frame)
            {
                // A loud stretch, then near silence so the tiny-state flush is exercised.
                const float level = round < 8 ? 0.8f : 1.0e-9f;
                left[(size_t)i] = level * std::sin (0.05f * (float)frame) + 0.1f * level * noise();
                right[(size_t)i] = level * noise();
            }
            auto leftJuce = left, rightJuce = right;
            float* io[]{left.data(), right.data()};
            float* ioJuce[]{leftJuce.data(), rightJuce.data()};
            juce::dsp::AudioBlock<float> block (io, 2, (size_t)n), blockJuce (ioJuce, 2, (size_t)n);

            auto up = ours.processSamplesUp (block);
            auto upJuce = juces.processSamplesUp (blockJuce);
            ASSERT_EQ (up.getNumSamples(), upJuce.getNumSamples());
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                {
                    ASSERT_EQ (up.getSample ((int)ch, (int)i), upJuce.getSample ((int)ch, (int)i))
                        << "up, round " << round << " block " << n << " channel " << ch << " sample " << i;
                    // A curve in between, as the drive and the filter put there.
                    const float shaped = std::tanh (3.0f * up.getSample ((int)ch, (int)i));
                    up.setSample ((int)ch, (int)i, shaped);
                    upJuce.setSample ((int)ch, (int)i, shaped);
                }

            ours.processSamplesDown (block);
            juces.processSamplesDown (blockJuce);
            for (size_t i = 0; i < (size_t)n; ++i)
            {
                ASSERT_EQ (left[i], leftJuce[i]) << "down, round " << round << " block " << n << " sample " << i;
                ASSERT_EQ (right[i], rightJuce[i]) << "down, round " << round << " block " << n << " sample " << i;
            }
        }

    // After a reset both start again from silence.
    ours.reset();
    juces.reset();
    std::vector<float> left (64, 0.5f), right (64, -0.25f);
    auto leftJuce = left, rightJuce = right;
    float* io[]{left.data(), right.data()};
    float* ioJuce[]{leftJuce.data(), rightJuce.data()};
    juce::dsp::AudioBlock<float> block (io, 2, 64), blockJuce (ioJuce, 2, 64);
    ours.processSamplesUp (block);
    juces.processSamplesUp (blockJuce);
    ours.processSamplesDown (block);
    juces.processSamplesDown (blockJuce);
    EXPECT_EQ (left, leftJuce);
    EXPECT_EQ (right, rightJuce);
}

} // namespace
} // namespace tsr::dsp
