// Clearing a pad while it sounds. Its voices hold their own reference to the sample, so
// without a word to the engine they would play it to its end; the clear fades them out and
// leaves the other pads alone.

#include "processor/TSRProcessor.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{

using tsr::TSRProcessor;

constexpr int blockSize = 512; // at 48 kHz longer than the 6 ms fade

tsr::SampleAsset::Ptr secondsOfTone (double seconds)
{
    juce::AudioBuffer<float> audio (1, (int)(48000.0 * seconds));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.5f * (float)std::sin (0.0575 * i));
    return new tsr::SampleAsset (audio, 48000.0, "tone", {});
}

int unfadedVoicesOf (const TSRProcessor& processor, int pad)
{
    int n = 0;
    for (int i = 0; i < tsr::SamplerEngine::numPadVoices; ++i)
    {
        const auto& v = processor.samplerEngine.padVoice (i);
        n += v.state == 1 && v.pad == pad ? 1 : 0;
    }
    return n;
}

TEST (ClearPad, FadesOutTheVoicesOfThePadItClears)
{
    TSRProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    processor.padEdits.setPadSample (0, secondsOfTone (4.0), 0, 0, -1, "Load", true);
    processor.padEdits.setPadSample (1, secondsOfTone (4.0), 0, 0, -1, "Load", true);

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    for (const int pad : {0, 1})
    {
        tsr::EngineCommand press;
        press.kind = tsr::EngineCommand::noteOn;
        press.pad = pad;
        ASSERT_TRUE (processor.samplerEngine.pushCommand (press));
    }
    processor.processBlock (audio, midi);
    ASSERT_EQ (unfadedVoicesOf (processor, 0), 1);
    ASSERT_EQ (unfadedVoicesOf (processor, 1), 1);

    processor.padEdits.clearPad (0);
    processor.processBlock (audio, midi);
    EXPECT_EQ (unfadedVoicesOf (processor, 0), 0);
    EXPECT_EQ (unfadedVoicesOf (processor, 1), 1);
    tsr::test::pumpMessages();
}

} // namespace
