#include "MagnitudeSpectrum.h"

#include <cmath>

namespace tsr
{

MagnitudeSpectrum::MagnitudeSpectrum (int order)
    : fftSize (1 << order), halfTransform (order - 1), samples ((size_t)fftSize, 0.0f),
      spectrum ((size_t)fftSize / 2), twiddles ((size_t)fftSize / 2),
      magnitudes ((size_t)fftSize / 2 + 1, 0.0f)
{
    for (size_t k = 0; k < twiddles.size(); ++k)
    {
        const auto angle = -2.0 * juce::MathConstants<double>::pi * (double)k / fftSize;
        twiddles[k] = {(float)std::cos (angle), (float)std::sin (angle)};
    }
}

const float* MagnitudeSpectrum::perform() noexcept
{
    // z[n] = x[2n] + i x[2n + 1]; complex<float> is laid out as two floats.
    const auto half = fftSize / 2;
    const auto* packed = reinterpret_cast<const std::complex<float>*> (samples.data());
    halfTransform.perform (packed, spectrum.data(), false);

    const auto z0 = spectrum[0];
    magnitudes[0] = std::abs (z0.real() + z0.imag());
    magnitudes[(size_t)half] = std::abs (z0.real() - z0.imag());

    // X[k] = E[k] + W^k O[k], E and O the spectra of the even and odd samples:
    // E = (Z[k] + conj Z[N/2 − k]) / 2, O = −i (Z[k] − conj Z[N/2 − k]) / 2. Written out by hand,
    // as complex products would check every result for infinities.
    for (int k = 1; k < half; ++k)
    {
        const auto a = spectrum[(size_t)k];
        const auto b = spectrum[(size_t)(half - k)];
        const auto evenRe = 0.5f * (a.real() + b.real());
        const auto evenIm = 0.5f * (a.imag() - b.imag());
        const auto oddRe = 0.5f * (a.imag() + b.imag());
        const auto oddIm = -0.5f * (a.real() - b.real());
        const auto w = twiddles[(size_t)k];
        const auto re = evenRe + w.real() * oddRe - w.imag() * oddIm;
        const auto im = evenIm + w.real() * oddIm + w.imag() * oddRe;
        magnitudes[(size_t)k] = std::sqrt (re * re + im * im);
    }
    return magnitudes.data();
}

} // namespace tsr
