#pragma once

#include "engine/model/PadParamTable.h"
#include "engine/dsp/FxModule.h"
#include "engine/dsp/WideVectors.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

// Signals with known answers and measurements of what a listener hears, shared by the
// module tests.
namespace tsr::test::fx
{

using Signal = std::vector<float>;

inline Signal sine (double hz, double sampleRate, int frames, float peak)
{
    Signal s ((size_t)frames);
    for (int i = 0; i < frames; ++i)
        s[(size_t)i] = peak * (float)std::sin (2.0 * std::numbers::pi * hz * i / sampleRate);
    return s;
}

inline Signal impulse (int frames, float height)
{
    Signal s ((size_t)frames, 0.0f);
    s[0] = height;
    return s;
}

/** Peak amplitude of the component at `hz` in frames [from, from + count), Hann-windowed
    so that a non-integer number of cycles still reads true. */
inline double toneAmplitude (const Signal& s, double hz, double sampleRate, int from, int count)
{
    std::complex<double> sum{};
    double windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (i + 0.5) / count);
        const double phase = 2.0 * std::numbers::pi * hz * (from + i) / sampleRate;
        sum += w * (double)s[(size_t)(from + i)] * std::polar (1.0, -phase);
        windowSum += w;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

inline double decibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-30));
}

/** Magnitude spectrum, in dB, of an impulse response zero-padded to 2^order points. */
class Spectrum
{
public:
    Spectrum (const Signal& impulseResponse, int order, double sampleRate) : rate (sampleRate)
    {
        juce::dsp::FFT fft (order);
        const size_t size = (size_t)1 << order;
        std::vector<float> data (2 * size, 0.0f);
        std::copy_n (impulseResponse.begin(), std::min (impulseResponse.size(), size), data.begin());
        fft.performFrequencyOnlyForwardTransform (data.data());
        bins.assign (data.begin(), data.begin() + (long)(size / 2 + 1));
        binWidth = sampleRate / (double)size;
    }

    double gainDb (double hz) const
    {
        const auto bin = (size_t)std::lround (hz / binWidth);
        return decibels (bins[std::min (bin, bins.size() - 1)]);
    }

    /** The frequency of the strongest bin between two frequencies. */
    double peakFrequency (double fromHz, double toHz) const
    {
        auto first = (size_t)(fromHz / binWidth), last = (size_t)(toHz / binWidth);
        size_t best = first;
        for (auto b = first; b <= last && b < bins.size(); ++b)
            if (bins[b] > bins[best])
                best = b;
        return (double)best * binWidth;
    }

private:
    std::vector<float> bins;
    double binWidth = 1.0;
    double rate;
};

/** A pad's parameter row at the table's defaults, with named changes. */
struct ParamRow
{
    std::array<float, numPadParams> values{};

    ParamRow()
    {
        for (int i = 0; i < numPadParams; ++i)
            values[(size_t)i] = padParamTable[(size_t)i].defaultValue;
    }

    ParamRow& set (std::string_view id, float value)
    {
        values.at ((size_t)dsp::padParamRow (id)) = value; // an unknown id throws
        return *this;
    }

    const float* data() const { return values.data(); }
};

/** The reverb on, in `model`, with the settings that shape its network and its input side. */
inline ParamRow reverbRow (int model, float size, float decay, float damp, float pre, float vintage, float mix)
{
    return ParamRow()
        .set ("rev_on", 1)
        .set ("rev_model", (float)model)
        .set ("rev_size", size)
        .set ("rev_decay", decay)
        .set ("rev_damp", damp)
        .set ("rev_pre", pre)
        .set ("rev_vint", vintage)
        .set ("rev_mix", mix);
}

/** Runs a stereo signal through a module in blocks, as the audio thread would. */
inline void processStereo (dsp::FxModule& module, Signal& left, Signal& right, const ParamRow& params,
                           int blockSize = 512, double sampleRate = 48000.0, float filterOffset = 0.0f)
{
    const dsp::FxTransport transport{sampleRate, 120.0, filterOffset};
    AudioThreadGuard guard;
    const int total = (int)left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        module.process (left.data() + start, right.data() + start, n, params.data(), &transport);
    }
}

/** Mono convenience: the same signal on both channels, the left output returned. */
inline Signal processMono (dsp::FxModule& module, const Signal& input, const ParamRow& params,
                           int blockSize = 512, double sampleRate = 48000.0, float filterOffset = 0.0f)
{
    Signal left = input, right = input;
    processStereo (module, left, right, params, blockSize, sampleRate, filterOffset);
    return left;
}

inline bool allFinite (const Signal& s)
{
    return std::all_of (s.begin(), s.end(), [] (float x) { return std::isfinite (x); });
}

inline float peakOf (const Signal& s, int from = 0)
{
    float peak = 0.0f;
    for (size_t i = (size_t)from; i < s.size(); ++i)
        peak = std::max (peak, std::abs (s[i]));
    return peak;
}

inline double rmsOf (const Signal& s, int from, int count)
{
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += (double)s[(size_t)i] * s[(size_t)i];
    return std::sqrt (sum / count);
}

/** For comparing a kernel's 256-bit and plain forms, two different channels that visit every
    part of a curve: a swelling low tone, a sweep that stops, silence, a held level (steps
    below an anti-aliasing quotient's threshold) and hot bursts. */
inline void wideFormInput (Signal& left, Signal& right, int frames, double rate = 48000.0)
{
    left.assign ((size_t)frames, 0.0f);
    right.assign ((size_t)frames, 0.0f);
    std::uint32_t seed = 7;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / rate;
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float)(seed >> 8) / 8388608.0f - 1.0f;
        left[(size_t)i] = (float)(0.6 * std::sin (2.0 * 3.14159265 * 110.0 * t) * std::min (1.0, 3.0 * t)) +
                          (i > frames / 3 ? 0.2f * noise : 0.0f);
        right[(size_t)i] = i < frames * 3 / 4 ? (float)(0.9 * std::sin (2.0 * 3.14159265 * (200.0 + 3000.0 * t) * t))
                                              : 0.0f;
        if (i > frames / 5 && i < frames / 4)
            left[(size_t)i] = 0.0f;
        if (i > frames / 2 && i < frames / 2 + 3000)
            right[(size_t)i] = 0.3f;
        if (i % 9000 < 200)
            left[(size_t)i] *= 4.0f;
    }
}

/** Every sample of a wide form's output has the plain form's bits. */
inline void expectSameBits (const Signal& wide, const Signal& narrow, const std::string& what)
{
    ASSERT_EQ (wide.size(), narrow.size()) << what;
    for (size_t i = 0; i < wide.size(); ++i)
        ASSERT_EQ (std::bit_cast<std::uint32_t> (wide[i]), std::bit_cast<std::uint32_t> (narrow[i]))
            << what << ", frame " << i;
}

/** Runs `body` once in every form of the vector loops this processor has (plain, then wide,
    then fused), passing the form's name for messages, and leaves the switches as they were. */
template <typename Body>
void forEachVectorForm (Body&& body)
{
    {
        dsp::NarrowVectorsScope narrow;
        body ("plain");
    }
    if (dsp::wideVectorsAvailable())
    {
        dsp::UnfusedVectorsScope unfused;
        body ("wide");
    }
    if (dsp::fusedVectorsAvailable())
        body ("fused");
}

/** The largest difference between two outputs, as a share of the reference's peak. */
inline double differenceOfPeak (const Signal& got, const Signal& reference)
{
    double difference = 0.0, peak = 0.0;
    for (size_t i = 0; i < std::min (got.size(), reference.size()); ++i)
    {
        difference = std::max (difference, std::abs ((double)got[i] - (double)reference[i]));
        peak = std::max (peak, std::abs ((double)reference[i]));
    }
    return peak > 0.0 ? difference / peak : difference;
}

/** Runs wideFormInput through a fresh module that `make` gives, each settings row for an equal
    share of the frames, in blocks of changing sizes from one frame up to 700, in whatever
    vector form the switches allow. */
template <typename Make>
std::array<Signal, 2> renderRows (Make&& make, const std::vector<ParamRow>& rows, int frames, double rate = 48000.0)
{
    std::array<Signal, 2> out;
    auto& [left, right] = out;
    wideFormInput (left, right, frames, rate);
    auto module = make();
    module->prepare (rate, 1024);
    const dsp::FxTransport transport{rate, 120.0, 0.0f};
    AudioThreadGuard guard;
    constexpr int sizes[] = {1, 64, 2, 7, 256, 3, 700, 33, 512};
    for (int start = 0, block = 0; start < frames; ++block)
    {
        const int n = std::min (sizes[block % 9], frames - start);
        const auto& row = rows[std::min ((size_t)start * rows.size() / (size_t)frames, rows.size() - 1)];
        module->process (left.data() + start, right.data() + start, n, row.data(), &transport);
        start += n;
    }
    return out;
}

/** Expects the plain form's bits from the wide (unfused) one, through renderRows. */
template <typename Make>
void expectWideFormGivesPlainBits (Make&& make, const std::vector<ParamRow>& rows, const std::string& what,
                                   int frames = 30000)
{
    std::array<Signal, 2> wide, plain;
    {
        dsp::UnfusedVectorsScope unfused;
        wide = renderRows (make, rows, frames);
    }
    {
        dsp::NarrowVectorsScope narrow;
        plain = renderRows (make, rows, frames);
    }
    expectSameBits (wide[0], plain[0], what + ", left");
    expectSameBits (wide[1], plain[1], what + ", right");
}

/** The largest difference between a module's fused and unfused outputs through renderRows, as
    a share of the unfused output's peak, over both channels. 0 where the processor has no
    fused forms. */
template <typename Module>
double fusedFormDifference (const std::vector<ParamRow>& rows, int frames = 48000, double rate = 48000.0)
{
    if (!dsp::fusedVectorsAvailable())
        return 0.0;
    const auto make = [] { return std::make_unique<Module>(); };
    std::array<Signal, 2> unfused;
    {
        dsp::UnfusedVectorsScope scope;
        unfused = renderRows (make, rows, frames, rate);
    }
    std::array<Signal, 2> fused;
    {
        dsp::UnfusedVectorsScope scope;
        dsp::allowFusedVectors (true);
        fused = renderRows (make, rows, frames, rate);
    }
    return std::max (differenceOfPeak (fused[0], unfused[0]), differenceOfPeak (fused[1], unfused[1]));
}

/** Renders two modules that `make` gives over two different inputs (wideFormInput, and its
    channels swapped, scaled and reversed), each with its own settings rows, in blocks of
    changing sizes, as renderRows does. With `paired`, each block goes through processPair, and
    through process on each module where that declines; `pairedShare` is set to the share of
    blocks that ran paired. Returns side a's left and right, then side b's. */
template <typename Make>
std::array<Signal, 4> renderPairRows (Make&& make, const std::vector<ParamRow>& rowsA,
                                      const std::vector<ParamRow>& rowsB, int frames, bool paired,
                                      double* pairedShare = nullptr, double rate = 48000.0)
{
    std::array<Signal, 4> out;
    wideFormInput (out[0], out[1], frames, rate);
    out[2].resize ((size_t)frames);
    out[3].resize ((size_t)frames);
    for (size_t i = 0; i < (size_t)frames; ++i)
    {
        out[2][i] = -0.7f * out[1][(size_t)frames - 1 - i];
        out[3][i] = 0.9f * out[0][(size_t)frames - 1 - i];
    }
    auto a = make();
    auto b = make();
    a->prepare (rate, 1024);
    b->prepare (rate, 1024);
    const dsp::FxTransport transportA{rate, 120.0, 0.0f}, transportB{rate, 97.0, 0.0f};
    AudioThreadGuard guard;
    constexpr int sizes[] = {1, 64, 2, 7, 256, 3, 700, 33, 512};
    int together = 0, blocks = 0;
    const auto rowAt = [frames] (const std::vector<ParamRow>& rows, int start) -> const ParamRow&
    { return rows[std::min ((size_t)start * rows.size() / (size_t)frames, rows.size() - 1)]; };
    for (int start = 0, block = 0; start < frames; ++block)
    {
        const int n = std::min (sizes[block % 9], frames - start);
        const dsp::FxPairSide sideA{out[0].data() + start, out[1].data() + start, rowAt (rowsA, start).data(),
                                    &transportA};
        const dsp::FxPairSide sideB{out[2].data() + start, out[3].data() + start, rowAt (rowsB, start).data(),
                                    &transportB};
        if (paired && a->processPair (*b, sideA, sideB, n))
            ++together;
        else
        {
            a->process (sideA.left, sideA.right, n, sideA.padParams, sideA.transport);
            b->process (sideB.left, sideB.right, n, sideB.padParams, sideB.transport);
        }
        start += n;
        ++blocks;
    }
    if (pairedShare != nullptr)
        *pairedShare = blocks > 0 ? (double)together / blocks : 0.0;
    return out;
}

/** In every vector form, two modules run as a pair give each side the bits it gets alone.
    Returns the share of blocks that ran paired in the last form, for the caller to expect
    where its rows should pair (1) or not (0). */
template <typename Make>
double expectPairGivesEachItsOwnBits (Make&& make, const std::vector<ParamRow>& rowsA,
                                      const std::vector<ParamRow>& rowsB, const std::string& what,
                                      int frames = 20000)
{
    double share = 0.0;
    forEachVectorForm (
        [&] (const char* form)
        {
            const auto alone = renderPairRows (make, rowsA, rowsB, frames, false);
            const auto paired = renderPairRows (make, rowsA, rowsB, frames, true, &share);
            const char* names[]{", a left", ", a right", ", b left", ", b right"};
            for (size_t c = 0; c < 4; ++c)
                expectSameBits (paired[c], alone[c], what + " (" + form + ")" + names[c]);
        });
    return share;
}

/** A fused form's output stays within `bound` of the unfused form's peak, sample by sample. */
inline void expectWithinOfPeak (const Signal& fused, const Signal& unfused, double bound, const std::string& what)
{
    ASSERT_EQ (fused.size(), unfused.size()) << what;
    ASSERT_TRUE (allFinite (fused)) << what;
    EXPECT_LE (differenceOfPeak (fused, unfused), bound) << what;
}

} // namespace tsr::test::fx
