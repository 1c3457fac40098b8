#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tsr::test
{

/** A mono asset of the given frames, every frame holding fill, with no analysis. */
inline SampleAsset::Ptr makeAsset (int frames, const juce::String& name = "Take", const juce::File& file = {},
                                   float fill = 0.25f, double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, fill);
    return new SampleAsset (audio, sampleRate, name, file);
}

} // namespace tsr::test
