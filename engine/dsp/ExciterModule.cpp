#include "ExciterModule.h"

#include "DspMath.h"
#include "FxParamRead.h"

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
constexpr int freqRow = padParamRow ("exc_freq");
constexpr int driveRow = padParamRow ("exc_drive");
constexpr int colorRow = padParamRow ("exc_color");
constexpr int mixRow = padParamRow ("exc_mix");

constexpr float bandDamping = 1.4144272f; // q 0.707
constexpr float postDamping = 1.6666666f; // q 0.6

/** 1 − exp (−1 / (t r)), the per-sample share of a follower with time constant t. */
float followerFactor (float seconds, double sampleRate) noexcept
{
    return (float)(1.0 - std::exp (-1.0 / ((double)seconds * sampleRate)));
}

void setHighpassFromGain (Svf& filter, float g, float damping) noexcept
{
    filter.setCoefficients (g, damping);
    filter.setMix (1.0f, -damping, -1.0f);
}

double evenCurve (double u)
{
    return std::sqrt (u * u + 1.0) - 1.0;
}

/** The even curve's antiderivative, (asinh u + u √(u² + 1)) / 2 − u, with asinh u taken as
    log (|u| + √(u² + 1)) of the same root: one root and one logarithm per sample. Its error
    of a few units of 1e-16 stays far below a float sample even after the anti-aliasing
    quotient divides it by a step of 1e-5. */
double evenIntegral (double u)
{
    const double root = std::sqrt (u * u + 1.0);
    const double asinhU = std::copysign (std::log (std::abs (u) + root), u);
    return 0.5 * (asinhU + u * root) - u;
}
} // namespace

void ExciterModule::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    freqLog.coefficient = onePoleCoefficient (0.008f, sampleRate);
    amount.coefficient = onePoleCoefficient (0.004f, sampleRate);
    attackCoef = followerFactor (0.0005f, sampleRate);
    releaseCoef = followerFactor (0.040f, sampleRate);
    momentCoef = followerFactor (0.010f, sampleRate);
    reset();
}

void ExciterModule::reset()
{
    for (auto& channel : channels)
    {
        channel.band.reset();
        channel.post.reset();
        channel.odd.reset();
        channel.even.reset();
        channel.prevIn = 0.0f;
        channel.level = 0.0f;
        channel.meanXY = 0.0f;
        channel.meanXX = 0.0f;
    }
    started = false;
    filtersValid = false;
}

// Each sample in two halves around the curves: the band and its level give the curve input,
// the antiderivatives of a stretch are worked out together (independent calls the processor
// overlaps), and the output half takes the quotients and strips what follows the band.
ExciterModule::Staged ExciterModule::exciteIn (Channel& channel, float x, float drive) noexcept
{
    const float b = channel.band.tickHighpass (x);
    const float magnitude = std::abs (b);
    channel.level += (magnitude - channel.level) * (magnitude > channel.level ? attackCoef : releaseCoef);

    Staged s{};
    s.level = channel.level;
    s.u = (double)drive / ((double)channel.level + 0.0001) * (double)b;
    return s;
}

float ExciterModule::exciteOut (Channel& channel, const Staged& staged, float drive, float colour) noexcept
{
    const double u = staged.u;
    const double odd = channel.odd.fromIntegral (u, staged.oddIntegral, AntiAliasedCurve::tanhCurve);
    const double even = channel.even.fromIntegral (u, staged.evenIntegral, evenCurve);
    float h = (float)((1.0 - colour) * odd + colour * even);

    // The curves delay by half a sample, so the band is matched as the mean of this input
    // and the last; whatever of h still follows it linearly is not a new harmonic.
    const float s = (float)u + channel.prevIn;
    channel.prevIn = (float)u;
    channel.meanXY += (0.5f * s * h - channel.meanXY) * momentCoef;
    channel.meanXX += (0.25f * s * s - channel.meanXX) * momentCoef;
    h -= channel.meanXY / (channel.meanXX + 1.0e-9f) * 0.5f * s;

    h *= (staged.level + 0.0001f) / drive;
    return channel.post.tickHighpass (h);
}

void ExciterModule::process (float* left, float* right, int n, const float* padParams, const FxTransport*)
{
    const float freqTarget = std::log2 (readParam (padParams, freqRow, 800.0f, 14000.0f));
    const float drive = std::exp (readParam (padParams, driveRow, 0.0f, 1.0f) * 2.7631021f - 0.6907755f);
    const float colour = readParam (padParams, colorRow, 0.0f, 1.0f);
    const float amountTarget = readParam (padParams, mixRow, 0.0f, 1.0f);

    if (!started)
    {
        freqLog.value = freqTarget;
        amount.value = amountTarget;
        started = true;
    }

    for (int start = 0; start < n; start += coefficientInterval)
    {
        const int count = std::min (coefficientInterval, n - start);
        const float corner = freqLog.advance (freqTarget, count);
        if (!filtersValid || corner != filtersCorner) // a resting corner needs no new tangent
        {
            const float g =
                Svf::prewarp (std::min (std::exp2 (corner), (float)(0.42 * sampleRate)), sampleRate);
            for (auto& channel : channels)
            {
                setHighpassFromGain (channel.band, g, bandDamping);
                setHighpassFromGain (channel.post, g, postDamping);
            }
            filtersCorner = corner;
            filtersValid = true;
        }

        float* io[]{left + start, right + start};
        std::array<std::array<Staged, coefficientInterval>, 2> staged;
        for (int i = 0; i < count; ++i)
            for (int ch = 0; ch < 2; ++ch)
                staged[(size_t)ch][(size_t)i] = exciteIn (channels[(size_t)ch], io[ch][i], drive);
        for (auto& channel : staged)
            for (int i = 0; i < count; ++i)
            {
                auto& st = channel[(size_t)i];
                st.oddIntegral = logCosh (st.u);
                st.evenIntegral = evenIntegral (st.u);
            }

        for (int i = 0; i < count; ++i)
        {
            const float gain = amount.next (amountTarget) * 6.0f;
            for (int ch = 0; ch < 2; ++ch)
                io[ch][i] +=
                    exciteOut (channels[(size_t)ch], staged[(size_t)ch][(size_t)i], drive, colour) * gain;
        }
    }
}

} // namespace tsr::dsp
