#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/FilterModule.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace oversampled_aliasing_test
{
using namespace test::fx;

constexpr double rate = 48000.0;
constexpr int order = 16, size = 1 << order;

/** Level in dB, against the fundamental, of the strongest component below 20 kHz that is
    not a harmonic of `hz` (nor DC): what folded back from above the Nyquist frequency. The
    settled part of the output goes through a four-term Blackman-Harris window, whose
    sidelobes (−92 dB) fall away within a few bins. */
double strongestAliasDb (const Signal& out, double hz)
{
    std::vector<float> data ((size_t)size * 2, 0.0f);
    const auto from = out.size() - (size_t)size;
    for (int i = 0; i < size; ++i)
    {
        const double x = 2.0 * std::numbers::pi * i / size;
        const double w =
            0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        data[(size_t)i] = (float)(w * out[from + (size_t)i]);
    }
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);
    const double binHz = rate / size;
    const auto nearHarmonic = [&] (int bin)
    {
        const double f = bin * binHz;
        const double n = std::round (f / hz);
        return std::abs (f - n * hz) < 8.0 * binHz;
    };
    const auto fundamental = (size_t)std::lround (hz / binHz);
    double peak = 0.0, alias = 0.0;
    for (size_t b = fundamental - 4; b <= fundamental + 4; ++b)
        peak = std::max (peak, (double)data[b]);
    for (int b = (int)(50.0 / binHz); b < (int)(20000.0 / binHz); ++b)
        if (!nearHarmonic (b))
            alias = std::max (alias, (double)data[(size_t)b]);
    return decibels (alias / peak);
}

template <typename Module>
double aliasDb (const ParamRow& row, double hz, float peak)
{
    Module module;
    module.prepare (rate, 512);
    return strongestAliasDb (processMono (module, sine (hz, rate, size + 9600, peak), row), hz);
}

// Hard saturation makes harmonics far above the Nyquist frequency. Run at four times the
// rate, with first-order anti-aliased curves and half-band decimators, the folded ones stay
// far below the tone: measured 85 dB down for the filter's CRUNCH at full drive on a 3 kHz
// tone, 51 dB for the drive's DIST at 24 dB on a 7 kHz one (whose 7th and 9th harmonics
// fold straight into the band). The same modules run at twice the rate leave 57 and 35 dB,
// above these limits.
TEST (OversampledAliasing, FoldedHarmonicsStayFarBelowTheTone)
{
    EXPECT_LT (
        aliasDb<FilterModule> (ParamRow().set ("flt_dmode", 1.0f).set ("flt_drive", 1.0f), 2999.0, 0.5f),
        -70.0);
    EXPECT_LT (aliasDb<DriveModule> (ParamRow().set ("drv_model", 3.0f).set ("drv_amt", 24.0f), 7001.0, 0.5f),
               -44.0);
}

} // namespace oversampled_aliasing_test
} // namespace tsr::dsp
