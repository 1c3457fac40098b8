#include "FxTestSupport.h"

#include "engine/dsp/FxOversampler.h"
#include "engine/dsp/FxOversamplerSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>

namespace tsr::dsp
{
namespace
{

/** Two different channels in blocks of changing sizes, a loud stretch and then near silence so
    the tiny-state flush acts: body (number, left, right) gets each block in turn. */
template <typename Body>
void forEachProgrammeBlock (Body&& body)
{
    constexpr std::array blockSizes{512, 1, 37, 256, 7, 500, 64, 3};
    unsigned seed = 0x1234567u;
    auto noise = [&seed]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return (float)(seed >> 8) / 8388608.0f - 1.0f;
    };

    int frame = 0, number = 0;
    for (int round = 0; round < 12; ++round)
        for (const int n : blockSizes)
        {
            std::vector<float> left ((size_t)n), right ((size_t)n);
            for (int i = 0; i < n; ++i, ++frame)
            {
                const float level = round < 8 ? 0.8f : 1.0e-9f;
                left[(size_t)i] = level * std::sin (0.05f * (float)frame) + 0.1f * level * noise();
                right[(size_t)i] = level * noise();
            }
            body (number++, left, right);
            if (::testing::Test::HasFatalFailure())
                return;
        }
}

// The modules' oversampler runs both channels and both polyphase paths side by side, but it
// must stay JUCE's oversampler at maximum quality in every sample: the same filters, the same
// operations, the same flushing of tiny states. JUCE's own class is the reference, fed the
// same two different channels in blocks of changing sizes (one of them past a quiet stretch,
// where the state flushing acts), up and down, with the oversampled signal changed in between
// as a module would.
TEST (FxOversampler, MatchesJuceOversamplerSampleForSample)
{
    constexpr int maxBlock = 512;
    FxOversampler ours (maxBlock);
    juce::dsp::Oversampling<float> juces (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true,
                                          false);
    juces.initProcessing (4096);
    EXPECT_EQ (ours.getLatencyInSamples(), juces.getLatencyInSamples());
    EXPECT_EQ (ours.getOversamplingFactor(), juces.getOversamplingFactor());

    forEachProgrammeBlock (
        [&] (int number, std::vector<float>& left, std::vector<float>& right)
        {
            const size_t n = left.size();
            auto leftJuce = left, rightJuce = right;
            float* io[]{left.data(), right.data()};
            float* ioJuce[]{leftJuce.data(), rightJuce.data()};
            juce::dsp::AudioBlock<float> block (io, 2, n), blockJuce (ioJuce, 2, n);

            auto up = ours.processSamplesUp (block);
            auto upJuce = juces.processSamplesUp (blockJuce);
            ASSERT_EQ (up.getNumSamples(), upJuce.getNumSamples());
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                {
                    ASSERT_EQ (up.getSample ((int)ch, (int)i), upJuce.getSample ((int)ch, (int)i))
                        << "up, block " << number << " channel " << ch << " sample " << i;
                    // A curve in between, as the drive and the filter put there.
                    const float shaped = std::tanh (3.0f * up.getSample ((int)ch, (int)i));
                    up.setSample ((int)ch, (int)i, shaped);
                    upJuce.setSample ((int)ch, (int)i, shaped);
                }

            ours.processSamplesDown (block);
            juces.processSamplesDown (blockJuce);
            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ (left[i], leftJuce[i]) << "down, block " << number << " sample " << i;
                ASSERT_EQ (right[i], rightJuce[i]) << "down, block " << number << " sample " << i;
            }
        });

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

/** The largest difference between two signals so far, and the reference's peak. */
struct Difference
{
    double largest = 0.0, peak = 0.0;

    void add (float got, float reference)
    {
        largest = std::max (largest, std::abs ((double)got - (double)reference));
        peak = std::max (peak, std::abs ((double)reference));
    }
};

// Fused, every allpass section's multiply and add are rounded once instead of twice, half a
// float step apart at most. The sections are allpasses, of unity gain at every frequency, four
// or fewer in a row per stage and path, so the differences stay within a few float steps of the
// signal's peak: 5e-7 of it (largest seen 2.3e-7 up, 1.3e-7 down). Both directions are held to
// it over the same programme as the comparison with JUCE's class, each apart (the way down gets
// the same oversampled signal in both forms).
TEST (FxOversamplerFusedForm, EachDirectionStaysWithinItsStatedBound)
{
    if (!fusedVectorsAvailable())
        GTEST_SKIP() << "no AVX2 with FMA here";
    constexpr int maxBlock = 512;
    FxOversampler fused (maxBlock), plain (maxBlock);
    Difference up, down;
    forEachProgrammeBlock (
        [&] (int, std::vector<float>& left, std::vector<float>& right)
        {
            const size_t n = left.size();
            auto leftPlain = left, rightPlain = right;
            float* io[]{left.data(), right.data()};
            float* ioPlain[]{leftPlain.data(), rightPlain.data()};
            juce::dsp::AudioBlock<float> block (io, 2, n), blockPlain (ioPlain, 2, n);

            auto upFused = fused.processSamplesUp (block, VectorForm::fused);
            auto upPlain = plain.processSamplesUp (blockPlain, VectorForm::plain);
            for (size_t ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < upPlain.getNumSamples(); ++i)
                {
                    up.add (upFused.getSample ((int)ch, (int)i), upPlain.getSample ((int)ch, (int)i));
                    const float shaped = std::tanh (3.0f * upPlain.getSample ((int)ch, (int)i));
                    upFused.setSample ((int)ch, (int)i, shaped);
                    upPlain.setSample ((int)ch, (int)i, shaped);
                }

            fused.processSamplesDown (block, VectorForm::fused);
            plain.processSamplesDown (blockPlain, VectorForm::plain);
            for (size_t i = 0; i < n; ++i)
            {
                down.add (left[i], leftPlain[i]);
                down.add (right[i], rightPlain[i]);
            }
        });
    std::printf ("oversampler fused: up within %.2g, down within %.2g of the peak\n", up.largest / up.peak,
                 down.largest / down.peak);
    EXPECT_LE (up.largest, 5.0e-7 * up.peak);
    EXPECT_LE (down.largest, 5.0e-7 * down.peak);
}

// Two oversamplers run as a pair must each give exactly what they give alone, in every form
// (the pair's 256-bit loop without FMA stands in for the plain form, with it for the fused
// one; with the wide forms off the two run one after the other), up and down, over two
// different programmes, through the quiet stretch where tiny states are flushed and after a
// reset of one of them.
TEST (FxOversamplerPair, EachGetsItsOwnBits)
{
    test::fx::forEachVectorForm ([&] (const char* formName)
    {
        const VectorForm form = vectorForm();
        constexpr int maxBlock = 512;
        FxOversampler pairA (maxBlock), pairB (maxBlock), aloneA (maxBlock), aloneB (maxBlock);
        forEachProgrammeBlock (
            [&] (int number, std::vector<float>& left, std::vector<float>& right)
            {
                const size_t n = left.size();
                // Side b: the channels swapped, scaled and reversed.
                std::vector<float> leftB (n), rightB (n);
                for (size_t i = 0; i < n; ++i)
                {
                    leftB[i] = -0.7f * right[n - 1 - i];
                    rightB[i] = 0.9f * left[n - 1 - i];
                }
                std::array<std::vector<float>, 4> paired{left, right, leftB, rightB}, alone = paired;
                float* ioPaired[]{paired[0].data(), paired[1].data(), paired[2].data(), paired[3].data()};
                float* ioAlone[]{alone[0].data(), alone[1].data(), alone[2].data(), alone[3].data()};
                juce::dsp::AudioBlock<float> pairedA (ioPaired, 2, n), pairedB (ioPaired + 2, 2, n);
                juce::dsp::AudioBlock<float> singleA (ioAlone, 2, n), singleB (ioAlone + 2, 2, n);

                auto [upA, upB] = pairA.processSamplesUpPair (pairB, pairedA, pairedB, form);
                std::array ups{upA, upB, aloneA.processSamplesUp (singleA, form),
                               aloneB.processSamplesUp (singleB, form)};
                for (size_t side = 0; side < 2; ++side)
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < (int)ups[side].getNumSamples(); ++i)
                        {
                            const float got = ups[side].getSample (ch, i), want = ups[side + 2].getSample (ch, i);
                            ASSERT_EQ (std::bit_cast<std::uint32_t> (got), std::bit_cast<std::uint32_t> (want))
                                << "up, " << formName << ", block " << number << ", side " << side
                                << ", channel " << ch << ", sample " << i;
                            // A curve in between, as the drive and the filter put there.
                            const float shaped = std::tanh (3.0f * want);
                            ups[side].setSample (ch, i, shaped);
                            ups[side + 2].setSample (ch, i, shaped);
                        }

                pairA.processSamplesDownPair (pairB, pairedA, pairedB, form);
                aloneA.processSamplesDown (singleA, form);
                aloneB.processSamplesDown (singleB, form);
                for (size_t ch = 0; ch < 4; ++ch)
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ (std::bit_cast<std::uint32_t> (paired[ch][i]),
                                   std::bit_cast<std::uint32_t> (alone[ch][i]))
                            << "down, " << formName << ", block " << number << ", channel " << ch
                            << ", sample " << i;
                if (number == 40)
                {
                    pairB.reset();
                    aloneB.reset();
                }
            });
    });
}

// A loop may take the oversampler a frame at a time, up some frames ahead and down some
// behind, with its own work between; the frames must keep the block calls' bits, the flushing
// of tiny states at the end of each block included. Here the plain form on both sides, frames
// going up three ahead of the curve and down three behind it.
TEST (FxOversamplerSteps, FrameByFrameKeepsTheBlockCallsBits)
{
    constexpr int maxBlock = 512;
    FxOversampler stepped (maxBlock), blocks (maxBlock);
    const auto shape = [] (float* samples, size_t frame)
    {
        for (size_t k = 4 * frame; k < 4 * frame + 4; ++k)
            samples[k] = std::tanh (3.0f * samples[k]);
    };
    forEachProgrammeBlock (
        [&] (int number, std::vector<float>& left, std::vector<float>& right)
        {
            const size_t n = left.size();
            std::vector<float> leftSteps = left, rightSteps = right;
            float* io[]{left.data(), right.data()};
            juce::dsp::AudioBlock<float> block (io, 2, n);
            auto up = blocks.processSamplesUp (block, VectorForm::plain);
            for (size_t frame = 0; frame < n; ++frame)
                for (int ch = 0; ch < 2; ++ch)
                    shape (up.getChannelPointer ((size_t)ch), frame);
            blocks.processSamplesDown (block, VectorForm::plain);

            FxOversampler::Steps steps (stepped);
            float* const oversampled[]{stepped.oversampledChannel (0), stepped.oversampledChannel (1)};
            constexpr size_t lag = 3;
            for (size_t at = 0; at < n + 2 * lag; ++at)
            {
                if (at < n)
                    steps.upFrame (at, leftSteps[at], rightSteps[at]);
                if (at >= lag && at - lag < n)
                    for (float* samples : oversampled)
                        shape (samples, at - lag);
                if (at >= 2 * lag && at - 2 * lag < n)
                    steps.downFrame (at - 2 * lag, leftSteps.data(), rightSteps.data());
            }
            steps.finish();

            for (size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ (std::bit_cast<std::uint32_t> (leftSteps[i]), std::bit_cast<std::uint32_t> (left[i]))
                    << "block " << number << ", left, frame " << i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (rightSteps[i]), std::bit_cast<std::uint32_t> (right[i]))
                    << "block " << number << ", right, frame " << i;
            }
        });
}

} // namespace
} // namespace tsr::dsp
