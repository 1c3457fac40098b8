#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace tsr::dsp
{

/** The four-times oversampler of the filter and drive modules: two channels, two 2x stages of
    half-band polyphase IIR filters at maximum quality, initialised for max (maxBlock, 4096)
    input frames so processing never allocates. Its latency is not compensated anywhere. */
std::unique_ptr<juce::dsp::Oversampling<float>> makeFxOversampler (int maxBlock);

} // namespace tsr::dsp
