#pragma once

#include <vector>

namespace tsr
{

/** Unscaled magnitudes |X[k]|, k = 0 … N/2, of N real samples: the numbers JUCE's
    frequency-only forward transform gives. The even and odd samples are packed as one complex
    sequence of N/2 points, transformed by a radix-2 FFT whose butterflies run over separate
    real and imaginary arrays (so that the compiler can vectorise them), and then the two
    spectra are separated. The analysis runs one transform per hop over whole samples, and this
    is several times faster than the general-purpose transform. Not thread-safe; one per
    analysis. */
class MagnitudeSpectrum
{
public:
    /** N = 2^order, at least 8. */
    explicit MagnitudeSpectrum (int order);

    int size() const noexcept { return fftSize; }

    /** The N samples to transform; perform() leaves them as they are. */
    float* input() noexcept { return samples.data(); }

    /** N/2 + 1 magnitudes of the current input. */
    const float* perform() noexcept;

private:
    void transformPacked() noexcept;

    int fftSize;
    int points; // N / 2 complex points
    std::vector<float> samples;
    std::vector<int> bitReversed;
    std::vector<float> re, im;                 // the packed sequence, transformed in place
    std::vector<float> mirroredRe, mirroredIm; // the transform at N/2 − k, stored at k
    std::vector<float> stageCos, stageSin;     // e^(−2πi k / size) for every stage, stage after stage
    std::vector<float> unpackCos, unpackSin;   // e^(−2πi k / N), k < N / 2
    std::vector<float> magnitudes;
};

} // namespace tsr
