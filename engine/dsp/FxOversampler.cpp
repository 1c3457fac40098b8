/*
 * Takes a stereo block to four times its sample rate and back through two cascaded 2x half-band
 * stages, using JUCE's filter coefficients in vector loops of its own. Construction derives the
 * coefficients; processSamplesUp then fills the object's buffers and returns a view of them, and
 * processSamplesDown reads those same buffers, so it has to follow an up call of the same length.
 * Filter state carries over from block to block until reset. The pair calls do the same for two
 * oversamplers side by side in eight lanes, or fall back to two single calls where that is not
 * possible.
 */
#include "FxOversampler.h"
#include "FxOversamplerSteps.h"

#include "FloatLanes.h"
#include "FxModule.h"
#include "WideLanes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// The cascade and the pair's helpers take 256-bit vectors by value; they are always inlined
// into the AVX2 functions, so no call passes one across the ABI GCC warns about.
#pragma GCC diagnostic ignored "-Wpsabi"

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
// The first stage needs the narrower transition because its cut-off sits at the top of the input
// band; after it the signal fills only the lower half of the doubled band, so the second stage can
// be looser. New figures can change the number of allpass sections, which the constructor compares
// with fixed counts.
constexpr std::array<StageDesign, 2> designs{{{0.05f, -90.0f, 0.06f, -75.0f}, {0.10f, -80.0f, 0.12f, -65.0f}}};

} // namespace

// Allocates and can throw, so it has no place on the rendering thread. A maxBlock of 512 is raised
// to minPreparedBlock, 4096 frames, which gives 16384 floats per channel at four times the rate.
FxOversampler::FxOversampler (int maxBlock) : maxFrames ((size_t)std::max (maxBlock, minPreparedBlock))
{
    for (size_t s = 0; s < designs.size(); ++s)
    {
        const auto& design = designs[s];
        setUp (up[s], design.upWidth, design.upStopbandDb);
        setUp (down[s], design.downWidth, design.downStopbandDb);
        // The section counts are template arguments of Cascade in the loops below, fixed when the
        // program is compiled. A design of another length would run with sections missing or
        // unset, so construction stops instead.
        if (up[s].pairs != upPairs[s] || up[s].lone != upLone[s] || down[s].pairs != downPairs[s] ||
            down[s].lone != downLone[s])
            throw std::logic_error (
                "FxOversampler: JUCE's half-band filter design no longer has the expected length");
    }
    for (auto& channel : oversampled)
        channel.assign (4 * maxFrames, 0.0f);
    // Taken only after both channels have their final size; resizing them later would leave these
    // pointers dangling.
    oversampledChannels = {oversampled[0].data(), oversampled[1].data()};

    // The latency is JUCE's figure for the same filters, asked of JUCE's own oversampler once
    // for the whole program rather than for every chain's filter and drive.
    static const float referenceLatency = []
    {
        // The second argument is an exponent, so 2 means four times the rate. The last one turns
        // off rounding to whole samples, so the latency can be fractional.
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
    // An odd count leaves the extra section on the direct path: five coefficients give delayed = 2
    // and direct = 3, hence two pairs and a lone section.
    const int delayed = total / 2;
    const int direct = total - delayed;
    // Keeps the loop below from filling more than maxPairs groups of four.
    if (delayed > maxPairs || direct - delayed > 1)
        throw std::logic_error ("FxOversampler: JUCE's half-band filter design is longer than expected");
    d.pairs = delayed;
    d.lone = direct > delayed;
    for (int k = 0; k < delayed; ++k)
    {
        // One group of four serves one vector: lanes 0-1 are left and right on the direct path,
        // lanes 2-3 left and right on the delayed path. With coefficients c0 to c4 the groups are
        // c0 c0 c3 c3 and c1 c1 c4 c4, and c2 is the lone one. Each shuffle in the loops below
        // relies on this lane order.
        const auto a = (size_t)(4 * k);
        d.coefficients[a] = d.coefficients[a + 1] = coefficients[(size_t)k];
        d.coefficients[a + 2] = d.coefficients[a + 3] = coefficients[(size_t)(direct + k)];
    }
    if (d.lone)
        d.loneCoefficient = coefficients[(size_t)delayed];
}

// Clears the memory of all four filter directions but keeps coefficients and section counts. The
// oversampled buffers keep their old samples, which the next up call overwrites before they are
// read back.
void FxOversampler::reset() noexcept
{
    for (auto* d : {&up[0], &up[1], &down[0], &down[1]})
    {
        d->states.fill (0.0f);
        d->loneStates.fill (0.0f);
        d->delay.fill (0.0f);
    }
}

// The returned block is a view of this object's buffers, valid until the next up call overwrites
// it; changes made in it are what processSamplesDown filters. A request for the fused form runs
// the plain one where fused vectors are unavailable.
juce::dsp::AudioBlock<float> FxOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input,
                                                              VectorForm form) noexcept
{
    jassert (input.getNumChannels() == 2 && input.getNumSamples() <= maxFrames);
    // The assertion is gone in release builds, so this limit is what keeps the writes within 4 *
    // maxFrames; frames beyond it are not processed.
    const size_t n = std::min (input.getNumSamples(), maxFrames);
    if (form == VectorForm::fused && fusedVectorsAvailable())
        upFused (input.getChannelPointer (0), input.getChannelPointer (1), n);
    else
        upPlain (input.getChannelPointer (0), input.getChannelPointer (1), n);
    return juce::dsp::AudioBlock<float> (oversampledChannels.data(), 2, 4 * n);
}

// The input is not an argument: it is the first 4 * n samples of the oversampled buffers. Asking
// for more frames than the last up call supplied would filter samples left from an earlier block.
void FxOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output, VectorForm form) noexcept
{
    jassert (output.getNumChannels() == 2 && output.getNumSamples() <= maxFrames);
    const size_t n = std::min (output.getNumSamples(), maxFrames);
    if (form == VectorForm::fused && fusedVectorsAvailable())
        downFused (output.getChannelPointer (0), output.getChannelPointer (1), n);
    else
        downPlain (output.getChannelPointer (0), output.getChannelPointer (1), n);
}

// Returns whether one wide loop can serve both oversamplers, and sets fused on either result. If
// fused is wanted and available but wide vectors are not in use, the answer is false: the single
// calls would run fused, and a plain pair loop would not match them.
bool FxOversampler::pairRunsTogether (VectorForm form, bool& fused) noexcept
{
    // The single call runs fused where asked and available, else plain; the wide pair loop
    // takes the plain one's operations, so it stands in for it wherever AVX2 may run.
    fused = form == VectorForm::fused && fusedVectorsAvailable() && useWideVectors();
    return fused || useWideVectors();
}

// The two oversamplers must be different objects, since each side writes its own buffers and
// filter state. Because that state stays with its owner, pair calls and single calls can alternate
// from block to block.
std::array<juce::dsp::AudioBlock<float>, 2>
FxOversampler::processSamplesUpPair (FxOversampler& other, const juce::dsp::AudioBlock<const float>& a,
                                     const juce::dsp::AudioBlock<const float>& b, VectorForm form) noexcept
{
    jassert (a.getNumSamples() == b.getNumSamples());
    const size_t n = std::min ({a.getNumSamples(), maxFrames, other.maxFrames});
    bool fused = false;
    // Unequal lengths also go to the single calls, as the shared loop advances both sides by the
    // same n; each call then applies its own limit.
    if (!pairRunsTogether (form, fused) || a.getNumSamples() != b.getNumSamples())
        return {processSamplesUp (a, form), other.processSamplesUp (b, form)};

    const float* inA[]{a.getChannelPointer (0), a.getChannelPointer (1)};
    const float* inB[]{b.getChannelPointer (0), b.getChannelPointer (1)};
    if (fused)
        upPairFused (other, inA, inB, n);
    else
        upPairWide (other, inA, inB, n);
    return {juce::dsp::AudioBlock<float> (oversampledChannels.data(), 2, 4 * n),
            juce::dsp::AudioBlock<float> (other.oversampledChannels.data(), 2, 4 * n)};
}

void FxOversampler::processSamplesDownPair (FxOversampler& other, juce::dsp::AudioBlock<float>& a,
                                            juce::dsp::AudioBlock<float>& b, VectorForm form) noexcept
{
    jassert (a.getNumSamples() == b.getNumSamples());
    const size_t n = std::min ({a.getNumSamples(), maxFrames, other.maxFrames});
    bool fused = false;
    if (!pairRunsTogether (form, fused) || a.getNumSamples() != b.getNumSamples())
    {
        processSamplesDown (a, form);
        other.processSamplesDown (b, form);
        return;
    }

    float* outA[]{a.getChannelPointer (0), a.getChannelPointer (1)};
    float* outB[]{b.getChannelPointer (0), b.getChannelPointer (1)};
    if (fused)
        downPairFused (other, outA, outB, n);
    else
        downPairWide (other, outA, outB, n);
}

[[gnu::always_inline]] inline void FxOversampler::upAs (const float* left, const float* right, size_t n) noexcept
{
    float* outLeft = oversampledChannels[0];
    float* outRight = oversampledChannels[1];

    // Both stages per input sample: the first stage's two outputs (lanes 0-1, then 2-3) go
    // straight on through the second, whose four outputs per channel are the block's.
    Cascade<FloatLanes, upPairs[0], upLone[0]> first ({&up[0]});
    Cascade<FloatLanes, upPairs[1], upLone[1]> second ({&up[1]});
    for (size_t i = 0; i < n; ++i)
    {
        // Left and right are given twice so that both paths filter the same frame. The direct
        // result is the earlier sample at twice the rate and the delayed result the later one.
        const FloatLanes twice = first.run (FloatLanes{left[i], right[i], left[i], right[i]});
        // The earlier sample must go through before the later one, because the allpass state steps
        // once per run.
        const FloatLanes even = second.run (__builtin_shufflevector (twice, twice, 0, 1, 0, 1));
        const FloatLanes odd = second.run (__builtin_shufflevector (twice, twice, 2, 3, 2, 3));
        // Input frame 5 fills outputs 20 to 23. Each of even and odd holds left in lanes 0 and 2
        // and right in lanes 1 and 3, in time order.
        storeLanes (outLeft + 4 * i, __builtin_shufflevector (even, odd, 0, 2, 4, 6));
        storeLanes (outRight + 4 * i, __builtin_shufflevector (even, odd, 1, 3, 5, 7));
    }
    // The stores come after the last run, so that the next block continues from this one's filter
    // state.
    first.store();
    second.store();
}

// The stages run in the reverse of the up order: second goes from four times the rate to twice,
// first from twice to the original. Both keep their state between calls, so chunks must arrive in
// time order.
[[gnu::always_inline]] inline void FxOversampler::downAs (float* outLeft, float* outRight, size_t n) noexcept
{
    const float* left = oversampledChannels[0];
    const float* right = oversampledChannels[1];
    // Each stage's output is (delayed path's previous output + direct path's output) / 2.
    // The second stage takes four samples a channel and gives the first stage its next input,
    // one vector of both channels' two samples at twice the rate.
    Cascade<FloatLanes, downPairs[1], downLone[1]> second ({&down[1]});
    Cascade<FloatLanes, downPairs[0], downLone[0]> first ({&down[0]});
    auto halve = [&second] (size_t at, const float* l, const float* r) noexcept __attribute__ ((always_inline))
    {
        const FloatLanes ls = loadLanes (l + at), rs = loadLanes (r + at);
        // On the way down the paths take alternate samples: the direct path gets l0 r0 and the
        // delayed path l1 r1, then l2 r2 and l3 r3 in the next run.
        const FloatLanes a = second.run (__builtin_shufflevector (ls, rs, 0, 4, 1, 5));
        const FloatLanes b = second.run (__builtin_shufflevector (ls, rs, 2, 6, 3, 7));
        // Lanes 0-1 add the delayed result of the previous run to a's direct result; lanes 2-3 add
        // a's delayed result to b's direct one. The sum is thus left, right, left, right, the
        // layout first.run expects.
        const FloatLanes twice = (__builtin_shufflevector (second.delay, a, 2, 3, 6, 7) + __builtin_shufflevector (a, b, 0, 1, 4, 5)) * 0.5f;
        // Only lanes 2-3 are read back, as the delayed result for the next call.
        second.delay = b;
        return twice;
    };

    // Two frames per pass fill a whole vector of sums. With n = 5 the loop handles frames 0 to 3,
    // and the branch after it takes frame 4 from samples 16 to 19.
    size_t i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const FloatLanes a = first.run (halve (4 * i, left, right));
        const FloatLanes b = first.run (halve (4 * i + 4, left, right));
        const FloatLanes out = (__builtin_shufflevector (first.delay, a, 2, 3, 6, 7) + __builtin_shufflevector (a, b, 0, 1, 4, 5)) * 0.5f;
        first.delay = b;
        const FloatLanes byChannel = __builtin_shufflevector (out, out, 0, 2, 1, 3);
        // Copies exactly two floats per channel; a full four-lane store would run past the end of
        // the output on the last pass.
        std::memcpy (outLeft + i, &byChannel, 2 * sizeof (float));
        std::memcpy (outRight + i, reinterpret_cast<const float*> (&byChannel) + 2, 2 * sizeof (float));
    }
    if (i < n)
    {
        const FloatLanes a = first.run (halve (4 * i, left, right));
        // With no second run to pair with, only lanes 0-1 hold a finished frame. The delay is
        // still updated, so the next block starts correctly after an odd length.
        const FloatLanes out = (__builtin_shufflevector (first.delay, a, 2, 3, 6, 7) + a) * 0.5f;
        first.delay = a;
        outLeft[i] = out[0];
        outRight[i] = out[1];
    }
    second.store();
    first.store();
}

// The plain and fused forms inline the same body, so an edit to upAs or downAs changes both.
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

// The pair's bodies: upAs and downAs on eight lanes, the first oversampler's four lanes as
// they are there and the second's beside them, every lane taking the same operations.

[[gnu::always_inline]] inline void FxOversampler::upPairAs (FxOversampler& other, const float* const* a,
                                                            const float* const* b, size_t n) noexcept
{
    using V = WideLanes;
    float* const out[]{oversampledChannels[0], oversampledChannels[1], other.oversampledChannels[0],
                       other.oversampledChannels[1]};
    Cascade<V, upPairs[0], upLone[0]> first ({&up[0], &other.up[0]});
    Cascade<V, upPairs[1], upLone[1]> second ({&up[1], &other.up[1]});
    for (size_t i = 0; i < n; ++i)
    {
        const float la = a[0][i], ra = a[1][i], lb = b[0][i], rb = b[1][i];
        // Lanes 0-3 belong to this oversampler and lanes 4-7 to other. No shuffle in the filter
        // path may cross that border, or one chain's sound would leak into the other.
        const V twice = first.run (V{la, ra, la, ra, lb, rb, lb, rb});
        const V even = second.run (__builtin_shufflevector (twice, twice, 0, 1, 0, 1, 4, 5, 4, 5));
        const V odd = second.run (__builtin_shufflevector (twice, twice, 2, 3, 2, 3, 6, 7, 6, 7));
        const V left = __builtin_shufflevector (even, odd, 0, 2, 8, 10, 4, 6, 12, 14);
        const V right = __builtin_shufflevector (even, odd, 1, 3, 9, 11, 5, 7, 13, 15);
        storeLanes (out[0] + 4 * i, __builtin_shufflevector (left, left, 0, 1, 2, 3));
        storeLanes (out[1] + 4 * i, __builtin_shufflevector (right, right, 0, 1, 2, 3));
        storeLanes (out[2] + 4 * i, __builtin_shufflevector (left, left, 4, 5, 6, 7));
        storeLanes (out[3] + 4 * i, __builtin_shufflevector (right, right, 4, 5, 6, 7));
    }
    first.store();
    second.store();
}

[[gnu::always_inline]] inline void FxOversampler::downPairAs (FxOversampler& other, float* const* a, float* const* b,
                                                              size_t n) noexcept
{
    using V = WideLanes;
    const float* const in[]{oversampledChannels[0], oversampledChannels[1], other.oversampledChannels[0],
                            other.oversampledChannels[1]};
    Cascade<V, downPairs[1], downLone[1]> second ({&down[1], &other.down[1]});
    Cascade<V, downPairs[0], downLone[0]> first ({&down[0], &other.down[0]});
    // The delayed path's previous output beside the direct path's, per oversampler.
    const auto halfSum = [] (V delay, V x, V y) noexcept __attribute__ ((always_inline))
    {
        // For each half this is the sum downAs forms: indices 2, 3, 10, 11 pick the old delayed
        // result and x's delayed result, and 6, 7, 14, 15 do the same for other.
        return (__builtin_shufflevector (delay, x, 2, 3, 10, 11, 6, 7, 14, 15) +
                __builtin_shufflevector (x, y, 0, 1, 8, 9, 4, 5, 12, 13)) *
               0.5f;
    };
    auto halve = [&second, &in, &halfSum] (size_t at) noexcept __attribute__ ((always_inline))
    {
        const FloatLanes la = loadLanes (in[0] + at), ra = loadLanes (in[1] + at);
        const FloatLanes lb = loadLanes (in[2] + at), rb = loadLanes (in[3] + at);
        // Gives l0 r0 l1 r1 l2 r2 l3 r3 for one oversampler; the two runs below take the first and
        // the second half from both sides.
        const V xa = __builtin_shufflevector (la, ra, 0, 4, 1, 5, 2, 6, 3, 7);
        const V xb = __builtin_shufflevector (lb, rb, 0, 4, 1, 5, 2, 6, 3, 7);
        const V x = second.run (__builtin_shufflevector (xa, xb, 0, 1, 2, 3, 8, 9, 10, 11));
        const V y = second.run (__builtin_shufflevector (xa, xb, 4, 5, 6, 7, 12, 13, 14, 15));
        const V twice = halfSum (second.delay, x, y);
        second.delay = y;
        return twice;
    };

    size_t i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const V x = first.run (halve (4 * i));
        const V y = first.run (halve (4 * i + 4));
        const V out = halfSum (first.delay, x, y);
        first.delay = y;
        // Lanes 0-3 are left and right of frame i, then left and right of frame i + 1; lanes 4-7
        // repeat this for b.
        a[0][i] = out[0];
        a[0][i + 1] = out[2];
        a[1][i] = out[1];
        a[1][i + 1] = out[3];
        b[0][i] = out[4];
        b[0][i + 1] = out[6];
        b[1][i] = out[5];
        b[1][i + 1] = out[7];
    }
    if (i < n)
    {
        const V x = first.run (halve (4 * i));
        const V out = (__builtin_shufflevector (first.delay, x, 2, 3, 10, 11, 6, 7, 14, 15) + x) * 0.5f;
        first.delay = x;
        a[0][i] = out[0];
        a[1][i] = out[1];
        b[0][i] = out[4];
        b[1][i] = out[5];
    }
    second.store();
    first.store();
}

void FxOversampler::upPairWide (FxOversampler& other, const float* const* a, const float* const* b, size_t n) noexcept
{
    upPairAs (other, a, b, n);
}

void FxOversampler::upPairFused (FxOversampler& other, const float* const* a, const float* const* b,
                                 size_t n) noexcept
{
    upPairAs (other, a, b, n);
}

void FxOversampler::downPairWide (FxOversampler& other, float* const* a, float* const* b, size_t n) noexcept
{
    downPairAs (other, a, b, n);
}

void FxOversampler::downPairFused (FxOversampler& other, float* const* a, float* const* b, size_t n) noexcept
{
    downPairAs (other, a, b, n);
}

std::unique_ptr<FxOversampler> makeFxOversampler (int maxBlock)
{
    return std::make_unique<FxOversampler> (maxBlock);
}

} // namespace tsr::dsp
