#pragma once

#include "engine/sample/SampleAsset.h"

#include <cmath>

namespace tsr::test
{

/** A full-scale mono sine of the given period in frames, analysed, at 48 kHz: its zero
    crossings lie every half period, its peaks at +-1 and its RMS at 1 / sqrt 2. */
inline SampleAsset::Ptr sineAsset (int frames, int period)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, (float)std::sin (2.0 * juce::MathConstants<double>::pi * i / period));
    auto asset = new SampleAsset (audio, 48000.0, "sine", {});
    asset->analyse();
    return asset;
}

} // namespace tsr::test
