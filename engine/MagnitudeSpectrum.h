#pragma once

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <vector>

namespace tsr
{

/** Unscaled magnitudes |X[k]|, k = 0 … N/2, of N real samples: the numbers JUCE's frequency-only
    forward transform gives, at about half its cost, by running JUCE's complex FFT of N/2 points
    on the even and odd samples packed as one complex sequence and then separating the two
    spectra. Not thread-safe; one per analysis. */
class MagnitudeSpectrum
{
public:
    explicit MagnitudeSpectrum (int order);

    int size() const noexcept { return fftSize; }

    /** The N samples to transform; perform() leaves them as they are. */
    float* input() noexcept { return samples.data(); }

    /** N/2 + 1 magnitudes of the current input. */
    const float* perform() noexcept;

private:
    int fftSize;
    juce::dsp::FFT halfTransform;
    std::vector<float> samples;
    std::vector<std::complex<float>> spectrum;
    std::vector<std::complex<float>> twiddles;
    std::vector<float> magnitudes;
};

} // namespace tsr
