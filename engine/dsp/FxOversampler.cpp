#include "FxOversampler.h"

#include "FxModule.h"

#include <algorithm>

namespace tsr::dsp
{

std::unique_ptr<juce::dsp::Oversampling<float>> makeFxOversampler (int maxBlock)
{
    // Two 2x stages at maximum quality: up 0.05 / -90 dB and 0.10 / -80 dB, down 0.06 / -75 dB
    // and 0.12 / -65 dB; fractional latency, so no extra delay is added to round it.
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t)std::max (maxBlock, minPreparedBlock));
    return oversampler;
}

} // namespace tsr::dsp
