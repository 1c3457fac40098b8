#include "FxOversampler.h"

#include "FloatLanes.h"
#include "FxModule.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tsr::dsp
{
namespace
{
// JUCE's settings at maximum quality for the first and second 2x stage: transition width
// and stopband of the up and the down filters.
struct StageDesign
{
    float upWidth, upStopbandDb, downWidth, downStopbandDb;
};
constexpr std::array<StageDesign, 2> designs{{{0.05f, -90.0f, 0.06f, -75.0f}, {0.10f, -80.0f, 0.12f, -65.0f}}};

/** JUCE keeps its allpass states out of the subnormal range by flushing tiny ones after each
    block; doing the same keeps every sample equal to its output. A lane is kept where it is
    beyond 1e-8 either way and zeroed otherwise (NaN too), as JUCE's test does. */
inline FloatLanes snapToZero (FloatLanes x) noexcept
{
    const IntLanes kept = (x < -1.0e-8f) | (x > 1.0e-8f);
    return (FloatLanes)(kept & (IntLanes)x);
}

/** One first-order allpass section of a polyphase path, on every lane at once. */
[[gnu::always_inline]] inline FloatLanes allpass (FloatLanes x, FloatLanes alpha, FloatLanes& state) noexcept
{
    const FloatLanes y = alpha * x + state;
    state = x - alpha * y;
    return y;
}

// How many allpasses JUCE's design gives each stage direction at these settings: pairs on all
// four lanes, and whether the direct path has a lone last one. Fixing them here lets every
// state live in a register for the whole block; the constructor checks them against the design.
constexpr std::array<int, 2> upPairs{3, 2}, downPairs{3, 2};
constexpr std::array<bool, 2> upLone{true, true}, downLone{false, false};
} // namespace

FxOversampler::FxOversampler (int maxBlock) : maxFrames ((size_t)std::max (maxBlock, minPreparedBlock))
{
    for (size_t s = 0; s < designs.size(); ++s)
    {
        const auto& design = designs[s];
        setUp (up[s], design.upWidth, design.upStopbandDb);
        setUp (down[s], design.downWidth, design.downStopbandDb);
        if (up[s].pairs != upPairs[s] || up[s].lone != upLone[s] || down[s].pairs != downPairs[s] ||
            down[s].lone != downLone[s])
            throw std::logic_error (
                "FxOversampler: JUCE's half-band filter design no longer has the expected length");
    }
    for (auto& channel : oversampled)
        channel.assign (4 * maxFrames, 0.0f);
    oversampledChannels = {oversampled[0].data(), oversampled[1].data()};

    // The latency is JUCE's figure for the same filters, asked of JUCE's own oversampler once
    // for the whole program rather than for every chain's filter and drive.
    static const float referenceLatency = []
    {
        juce::dsp::Oversampling<float> reference (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                  true, false);
        return reference.getLatencyInSamples();
    }();
    latency = referenceLatency;
}

void FxOversampler::setUp (Direction& d, float transitionWidth, float stopbandDb)
{
    // The same coefficients, taken the same way, as juce::dsp::Oversampling's IIR stage: the
    // direct path's allpasses, then the delayed path's after its leading delay.
    const auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    std::vector<float> coefficients;
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    // JUCE splits the list the same way: the larger half runs on the direct path.
    const int total = (int)coefficients.size();
    const int delayed = total / 2;
    const int direct = total - delayed;
    if (delayed > maxPairs || direct - delayed > 1)
        throw std::logic_error ("FxOversampler: JUCE's half-band filter design is longer than expected");
    d.pairs = delayed;
    d.lone = direct > delayed;
    for (int k = 0; k < delayed; ++k)
    {
        const auto a = (size_t)(4 * k);
        d.coefficients[a] = d.coefficients[a + 1] = coefficients[(size_t)k];
        d.coefficients[a + 2] = d.coefficients[a + 3] = coefficients[(size_t)(direct + k)];
    }
    if (d.lone)
        d.loneCoefficient = coefficients[(size_t)delayed];
}

void FxOversampler::reset() noexcept
{
    for (auto* d : {&up[0], &up[1], &down[0], &down[1]})
    {
        d->states.fill (0.0f);
        d->loneStates.fill (0.0f);
        d->delay.fill (0.0f);
    }
}

/** A stage direction's coefficients and states held in registers for one block: both
    channels and both paths advance through their allpasses together, then the direct path's
    lone last allpass, when there is one. The lone one runs on all four lanes with a zero
    coefficient on the delayed path's two, whose results are dropped. */
template <int Pairs, bool Lone>
struct FxOversampler::Cascade
{
    explicit Cascade (Direction& direction) noexcept : d (direction)
    {
        for (size_t k = 0; k < (size_t)Pairs; ++k)
        {
            alpha[k] = loadLanes (d.coefficients.data() + 4 * k);
            state[k] = loadLanes (d.states.data() + 4 * k);
        }
        loneAlpha = FloatLanes{d.loneCoefficient, d.loneCoefficient, 0.0f, 0.0f};
        loneState = FloatLanes{d.loneStates[0], d.loneStates[1], 0.0f, 0.0f};
        delay = FloatLanes{0.0f, 0.0f, d.delay[0], d.delay[1]};
    }

    /** Lanes: left direct, right direct, left delayed, right delayed. */
    [[gnu::always_inline]] FloatLanes run (FloatLanes x) noexcept
    {
        for (size_t k = 0; k < (size_t)Pairs; ++k)
            x = allpass (x, alpha[k], state[k]);
        if constexpr (Lone)
            x = __builtin_shufflevector (allpass (x, loneAlpha, loneState), x, 0, 1, 6, 7);
        return x;
    }

    /** Back into the direction, flushing tiny states as JUCE does after each block. */
    void store() noexcept
    {
        for (size_t k = 0; k < (size_t)Pairs; ++k)
            storeLanes (d.states.data() + 4 * k, snapToZero (state[k]));
        const FloatLanes lone = snapToZero (loneState);
        d.loneStates = {lone[0], lone[1]};
        d.delay = {delay[2], delay[3]};
    }

    Direction& d;
    std::array<FloatLanes, (size_t)Pairs> alpha, state;
    FloatLanes loneAlpha, loneState;
    FloatLanes delay; // down only: the delayed path's last output, on lanes 2 and 3
};

juce::dsp::AudioBlock<float> FxOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input,
                                                              VectorForm form) noexcept
{
    jassert (input.getNumChannels() == 2 && input.getNumSamples() <= maxFrames);
    const size_t n = std::min (input.getNumSamples(), maxFrames);
    if (form == VectorForm::fused && fusedVectorsAvailable())
        upFused (input.getChannelPointer (0), input.getChannelPointer (1), n);
    else
        upPlain (input.getChannelPointer (0), input.getChannelPointer (1), n);
    return juce::dsp::AudioBlock<float> (oversampledChannels.data(), 2, 4 * n);
}

void FxOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output, VectorForm form) noexcept
{
    jassert (output.getNumChannels() == 2 && output.getNumSamples() <= maxFrames);
    const size_t n = std::min (output.getNumSamples(), maxFrames);
    if (form == VectorForm::fused && fusedVectorsAvailable())
        downFused (output.getChannelPointer (0), output.getChannelPointer (1), n);
    else
        downPlain (output.getChannelPointer (0), output.getChannelPointer (1), n);
}

[[gnu::always_inline]] inline void FxOversampler::upAs (const float* left, const float* right, size_t n) noexcept
{
    float* outLeft = oversampledChannels[0];
    float* outRight = oversampledChannels[1];

    // Both stages per input sample: the first stage's two outputs (lanes 0-1, then 2-3) go
    // straight on through the second, whose four outputs per channel are the block's.
    Cascade<upPairs[0], upLone[0]> first (up[0]);
    Cascade<upPairs[1], upLone[1]> second (up[1]);
    for (size_t i = 0; i < n; ++i)
    {
        const FloatLanes twice = first.run (FloatLanes{left[i], right[i], left[i], right[i]});
        const FloatLanes even = second.run (__builtin_shufflevector (twice, twice, 0, 1, 0, 1));
        const FloatLanes odd = second.run (__builtin_shufflevector (twice, twice, 2, 3, 2, 3));
        storeLanes (outLeft + 4 * i, __builtin_shufflevector (even, odd, 0, 2, 4, 6));
        storeLanes (outRight + 4 * i, __builtin_shufflevector (even, odd, 1, 3, 5, 7));
    }
    first.store();
    second.store();
}

[[gnu::always_inline]] inline void FxOversampler::downAs (float* outLeft, float* outRight, size_t n) noexcept
{
    const float* left = oversampledChannels[0];
    const float* right = oversampledChannels[1];
    // Each stage's output is (delayed path's previous output + direct path's output) / 2.
    // The second stage takes four samples a channel and gives the first stage its next input,
    // one vector of both channels' two samples at twice the rate.
    Cascade<downPairs[1], downLone[1]> second (down[1]);
    Cascade<downPairs[0], downLone[0]> first (down[0]);
    auto halve = [&second] (size_t at, const float* l, const float* r) noexcept __attribute__ ((always_inline))
    {
        const FloatLanes ls = loadLanes (l + at), rs = loadLanes (r + at);
        const FloatLanes a = second.run (__builtin_shufflevector (ls, rs, 0, 4, 1, 5));
        const FloatLanes b = second.run (__builtin_shufflevector (ls, rs, 2, 6, 3, 7));
        const FloatLanes twice = (__builtin_shufflevector (second.delay, a, 2, 3, 6, 7) + __builtin_shufflevector (a, b, 0, 1, 4, 5)) * 0.5f;
        second.delay = b;
        return twice;
    };

    size_t i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const FloatLanes a = first.run (halve (4 * i, left, right));
        const FloatLanes b = first.run (halve (4 * i + 4, left, right));
        const FloatLanes out = (__builtin_shufflevector (first.delay, a, 2, 3, 6, 7) + __builtin_shufflevector (a, b, 0, 1, 4, 5)) * 0.5f;
        first.delay = b;
        const FloatLanes byChannel = __builtin_shufflevector (out, out, 0, 2, 1, 3);
        std::memcpy (outLeft + i, &byChannel, 2 * sizeof (float));
        std::memcpy (outRight + i, reinterpret_cast<const float*> (&byChannel) + 2, 2 * sizeof (float));
    }
    if (i < n)
    {
        const FloatLanes a = first.run (halve (4 * i, left, right));
        const FloatLanes out = (__builtin_shufflevector (first.delay, a, 2, 3, 6, 7) + a) * 0.5f;
        first.delay = a;
        outLeft[i] = out[0];
        outRight[i] = out[1];
    }
    second.store();
    first.store();
}

void FxOversampler::upPlain (const float* left, const float* right, size_t n) noexcept
{
    upAs (left, right, n);
}

void FxOversampler::upFused (const float* left, const float* right, size_t n) noexcept
{
    upAs (left, right, n);
}

void FxOversampler::downPlain (float* outLeft, float* outRight, size_t n) noexcept
{
    downAs (outLeft, outRight, n);
}

void FxOversampler::downFused (float* outLeft, float* outRight, size_t n) noexcept
{
    downAs (outLeft, outRight, n);
}

std::unique_ptr<FxOversampler> makeFxOversampler (int maxBlock)
{
    return std::make_unique<FxOversampler> (maxBlock);
}

} // namespace tsr::dsp
