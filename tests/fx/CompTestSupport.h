#pragma once

#include "FxTestSupport.h"

#include "engine/dsp/CompModule.h"

#include <functional>

// Situations the compressor tests share.
namespace tsr::test::fx
{

constexpr double compRate = 48000.0;

struct CompSetting
{
    int model;
    int ratio;
    float amount;
    float emphasis = 0.0f;
    float makeupDb = 0.0f;
    float attackMs = 0.5f;
    float releaseMs = 250.0f;
    float mix = 1.0f;
};

inline ParamRow compRow (const CompSetting& s)
{
    ParamRow row;
    row.set ("cmp_on", 1.0f)
        .set ("cmp_model", (float)s.model)
        .set ("cmp_ratio", (float)s.ratio)
        .set ("cmp_in", s.amount)
        .set ("cmp_emph", s.emphasis)
        .set ("cmp_out", s.makeupDb)
        .set ("cmp_att", s.attackMs)
        .set ("cmp_rel", s.releaseMs)
        .set ("cmp_mix", s.mix);
    return row;
}

inline std::unique_ptr<dsp::CompModule> preparedComp (double rate = compRate)
{
    auto comp = std::make_unique<dsp::CompModule>();
    comp->prepare (rate, dsp::minPreparedBlock);
    return comp;
}

/** A Nyquist square of `amplitude` from frame `from` up to frame `to`, silence elsewhere. Every
    detector high-pass and emphasis low-pass of the compressor has its bilinear zero or unity
    gain at Nyquist, so the linked detector sees exactly amplitude × (1 + 3 × emphasis). */
inline Signal nyquistKey (int frames, float amplitude, int from, int to)
{
    Signal s ((size_t)frames, 0.0f);
    for (int i = std::max (from, 0); i < std::min (to, frames); ++i)
        s[(size_t)i] = (i & 1) ? -amplitude : amplitude;
    return s;
}

/** The steady state of the compressor measured with a key and a probe.

        left   ±A ±A ±A ...   the Nyquist key
        right  1 kHz sine at A / 100, too small to move the detector; its gain through the
                              module is the gain the compressor applies

    Returns the reported reduction of the last block and the probe's gain in dB. */
struct SteadyState
{
    float reduction;
    double probeGainDb;
};

inline SteadyState measureSteadyState (dsp::CompModule& comp, const ParamRow& row, double keyDb,
                                       double seconds)
{
    const int frames = (int)(seconds * compRate);
    const float key = (float)std::pow (10.0, keyDb / 20.0);
    const float probe = key / 100.0f;
    Signal left = nyquistKey (frames, key, 0, frames), right = sine (1000.0, compRate, frames, probe);
    processStereo (comp, left, right, row, 480, compRate);

    const int window = 9600; // 200 whole cycles of the probe
    const double gain = toneAmplitude (right, 1000.0, compRate, frames - window, window) / probe;
    return {comp.getGainReduction(), decibels (gain)};
}

/** Per-sample reduction while a signal plays, one frame per process call. */
inline std::vector<float> reductionTrace (dsp::CompModule& comp, const ParamRow& row, const Signal& in)
{
    std::vector<float> trace (in.size());
    Signal left = in, right = in;
    const dsp::FxTransport transport{compRate, 120.0, 0.0f};
    AudioThreadGuard guard;
    for (size_t i = 0; i < in.size(); ++i)
    {
        comp.process (&left[i], &right[i], 1, row.data(), &transport);
        trace[i] = comp.getGainReduction();
    }
    return trace;
}

/** Root of a decreasing function on [low, high] by bisection. */
inline double solveDecreasing (const std::function<double (double)>& f, double low, double high)
{
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (low + high);
        (f (mid) > 0.0 ? low : high) = mid;
    }
    return 0.5 * (low + high);
}

} // namespace tsr::test::fx
