#include "FxOversampler.h"

#include "FxModule.h"

#include <algorithm>
#include <cstring>

namespace tsr::dsp
{
namespace
{
// Four floats in one vector register; GCC's vector extension gives the element-wise
// operators, so the compiler emits packed multiplies and adds (SSE on every x86-64).
using Lanes = float __attribute__ ((vector_size (16)));

// JUCE's settings at maximum quality for the first and second 2x stage: transition width
// and stopband of the up and the down filters.
struct StageDesign
{
    float upWidth, upStopbandDb, downWidth, downStopbandDb;
};
constexpr std::array<StageDesign, 2> designs{{{0.05f, -90.0f, 0.06f, -75.0f}, {0.10f, -80.0f, 0.12f, -65.0f}}};

/** JUCE keeps its allpass states out of the subnormal range by flushing tiny ones after each
    block; doing the same keeps every sample equal to its output. */
void snapToZero (float& x) noexcept
{
    if (!(x < -1.0e-8f || x > 1.0e-8f))
        x = 0.0f;
}

/** One first-order allpass section of a polyphase path, on every lane at once. */
inline Lanes allpass (Lanes x, Lanes alpha, Lanes& state) noexcept
{
    const Lanes y = alpha * x + state;
    state = x - alpha * y;
    return y;
}

inline float allpass (float x, float alpha, float& state) noexcept
{
    const float y = alpha * x + state;
    state = x - alpha * y;
    return y;
}
} // namespace

FxOversampler::FxOversampler (int maxBlock) : maxFrames ((size_t)std::max (maxBlock, minPreparedBlock))
{
    size_t frames = maxFrames;
    for (size_t s = 0; s < stages.size(); ++s)
    {
        const auto& design = designs[s];
        setUp (stages[s].up, design.upWidth, design.upStopbandDb);
        setUp (stages[s].down, design.downWidth, design.downStopbandDb);
        frames *= 2;
        for (auto& channel : stages[s].buffer)
            channel.assign (frames, 0.0f);
    }
    oversampledChannels = {stages[1].buffer[0].data(), stages[1].buffer[1].data()};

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

void FxOversampler::setUp (Stage::Direction& d, float transitionWidth, float stopbandDb)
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
    jassert (delayed <= maxPairs && direct - delayed <= 1);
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
    for (auto& stage : stages)
        for (auto* d : {&stage.up, &stage.down})
        {
            d->states.fill (0.0f);
            d->loneStates.fill (0.0f);
            d->delay.fill (0.0f);
        }
}

/** A stage direction's coefficients and states held in registers for one block: both
    channels and both paths advance through their allpasses together, then the direct path's
    lone last allpass, when there is one, on two lanes. */
struct FxOversampler::Cascade
{
    explicit Cascade (Stage::Direction& direction) noexcept : d (direction)
    {
        std::memcpy (alpha.data(), d.coefficients.data(), sizeof (alpha));
        std::memcpy (state.data(), d.states.data(), sizeof (state));
        lone = d.loneStates;
    }

    /** Lanes: left direct, right direct, left delayed, right delayed. */
    Lanes run (Lanes x) noexcept
    {
        for (int k = 0; k < d.pairs; ++k)
            x = allpass (x, alpha[(size_t)k], state[(size_t)k]);
        if (d.lone)
        {
            x[0] = allpass (x[0], d.loneCoefficient, lone[0]);
            x[1] = allpass (x[1], d.loneCoefficient, lone[1]);
        }
        return x;
    }

    /** Back into the direction, flushing tiny states as JUCE does after each block. */
    void store() noexcept
    {
        std::memcpy (d.states.data(), state.data(), sizeof (state));
        d.loneStates = lone;
        for (auto& s : d.states)
            snapToZero (s);
        for (auto& s : d.loneStates)
            snapToZero (s);
    }

    Stage::Direction& d;
    std::array<Lanes, maxPairs> alpha, state;
    std::array<float, 2> lone;
};

void FxOversampler::upStage (Stage::Direction& d, const float* const* in, float* const* out, size_t n) noexcept
{
    Cascade cascade (d);
    for (size_t i = 0; i < n; ++i)
    {
        const Lanes x = cascade.run (Lanes{in[0][i], in[1][i], in[0][i], in[1][i]});
        out[0][2 * i] = x[0];
        out[1][2 * i] = x[1];
        out[0][2 * i + 1] = x[2];
        out[1][2 * i + 1] = x[3];
    }
    cascade.store();
}

void FxOversampler::downStage (Stage::Direction& d, const float* const* in, float* const* out, size_t n) noexcept
{
    Cascade cascade (d);
    auto delay = d.delay;
    for (size_t i = 0; i < n; ++i)
    {
        const Lanes x = cascade.run (Lanes{in[0][2 * i], in[1][2 * i], in[0][2 * i + 1], in[1][2 * i + 1]});
        out[0][i] = (delay[0] + x[0]) * 0.5f;
        out[1][i] = (delay[1] + x[1]) * 0.5f;
        delay = {x[2], x[3]};
    }
    cascade.store();
    d.delay = delay;
}

juce::dsp::AudioBlock<float> FxOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    jassert (input.getNumChannels() == 2 && input.getNumSamples() <= maxFrames);
    const size_t n = std::min (input.getNumSamples(), maxFrames);
    const float* source[]{input.getChannelPointer (0), input.getChannelPointer (1)};
    float* twice[]{stages[0].buffer[0].data(), stages[0].buffer[1].data()};
    upStage (stages[0].up, source, twice, n);
    upStage (stages[1].up, twice, oversampledChannels.data(), 2 * n);
    return juce::dsp::AudioBlock<float> (oversampledChannels.data(), 2, 4 * n);
}

void FxOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    jassert (output.getNumChannels() == 2 && output.getNumSamples() <= maxFrames);
    const size_t n = std::min (output.getNumSamples(), maxFrames);
    float* twice[]{stages[0].buffer[0].data(), stages[0].buffer[1].data()};
    float* target[]{output.getChannelPointer (0), output.getChannelPointer (1)};
    downStage (stages[1].down, oversampledChannels.data(), twice, 2 * n);
    downStage (stages[0].down, twice, target, n);
}

std::unique_ptr<FxOversampler> makeFxOversampler (int maxBlock)
{
    return std::make_unique<FxOversampler> (maxBlock);
}

} // namespace tsr::dsp
