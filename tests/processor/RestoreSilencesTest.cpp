// Loading a saved state (the host opening a project, or undoing to another one) while the
// instrument sounds: what played in the old project stops before the new one takes over.
// The voices hold their own reference to their samples, so nothing else would end them; a
// looping pad would ring for ever.

#include "processor/TSRProcessor.h"
#include "support/MessagePump.h"

#include "engine/model/PadParamRules.h"

#include <gtest/gtest.h>

namespace restore_silences_test
{

using tsr::TSRProcessor;

constexpr int blockSize = 512; // at 48 kHz longer than the 6 ms fade

int unfadedVoices (const TSRProcessor& processor)
{
    int n = 0;
    for (int i = 0; i < tsr::SamplerEngine::numPadVoices; ++i)
        n += processor.samplerEngine.padVoice (i).state == 1 ? 1 : 0;
    return n;
}

TEST (StateRestore, SilencesWhatSoundsBeforeTheNewProjectTakesOver)
{
    TSRProcessor saved;
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    TSRProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> tone (1, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float)std::sin (0.0575 * i));
    for (const int pad : {0, 7})
    {
        processor.padEdits.setPadSample (pad, new tsr::SampleAsset (tone, 48000.0, "tone", {}), 0, 0, -1,
                                         "Load", true);
        processor.padTable.setParam (pad, tsr::paramIndexForId ("loopmode"), 1.0f);
        tsr::EngineCommand press;
        press.kind = tsr::EngineCommand::noteOn;
        press.pad = pad;
        ASSERT_TRUE (processor.samplerEngine.pushCommand (press));
    }

    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    ASSERT_EQ (unfadedVoices (processor), 2);

    // On the message thread, as a host's project load arrives here.
    processor.setStateInformation (state.getData(), (int)state.getSize());
    processor.processBlock (audio, midi);
    EXPECT_EQ (unfadedVoices (processor), 0);
    EXPECT_EQ (processor.samplerEngine.activeVoices.load(), 0);
    tsr::test::pumpMessages();
}

} // namespace restore_silences_test
