#pragma once

#include <cmath>

namespace tsr::dsp
{

/** Topology-preserving (trapezoidal) state-variable filter. The output is the mix
    m0 × input + m1 × band-pass + m2 × low-pass, so one record serves low-pass, high-pass,
    shelves and bells. A new one passes its input unchanged. */
struct Svf
{
    float ic1eq = 0.0f;
    float ic2eq = 0.0f;
    float a1 = 1.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;
    float k = 1.4142f;
    float m0 = 1.0f;
    float m1 = 0.0f;
    float m2 = 0.0f;

    /** The cutoff a set-up really uses: 5 Hz for anything lower (or NaN), at most 0.495 × rate. */
    static float limitCutoff (float cutoff, double sampleRate) noexcept;

    /** tan (π fc / rate) of the limited cutoff, in single precision. */
    static float prewarp (float cutoff, double sampleRate) noexcept;

    void setLowpass (float cutoff, float q, double sampleRate) noexcept;
    void setHighpass (float cutoff, float q, double sampleRate) noexcept;

    /** The integrator coefficients from a prewarped gain and the damping; the mix stays. */
    void setCoefficients (float g, float damping) noexcept
    {
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    /** Shelves and bell from the prewarped gain g at the corner or centre and the linear
        amplitude A = 10^(dB / 40); at A = 1 each reduces to the mix (1, 0, 0) and passes
        its input unchanged. */
    void setLowShelf (float g, float damping, float A) noexcept
    {
        setCoefficients (g / std::sqrt (A), damping);
        setMix (1.0f, damping * (A - 1.0f), A * A - 1.0f);
    }

    void setHighShelf (float g, float damping, float A) noexcept
    {
        setCoefficients (g * std::sqrt (A), damping);
        setMix (A * A, damping * (A - A * A), 1.0f - A * A);
    }

    /** A bell whose damping is 1 / (q A), so a cut mirrors the boost of the same size. */
    void setBell (float g, float q, float A) noexcept
    {
        const float damping = 1.0f / (q * A);
        setCoefficients (g, damping);
        setMix (1.0f, damping * (A * A - 1.0f), 0.0f);
    }

    /** Takes another filter's coefficients and mix, keeping this filter's own states. */
    void copyCoefficients (const Svf& other) noexcept
    {
        a1 = other.a1;
        a2 = other.a2;
        a3 = other.a3;
        k = other.k;
        m0 = other.m0;
        m1 = other.m1;
        m2 = other.m2;
    }

    void setMix (float input, float bandPass, float lowPass) noexcept
    {
        m0 = input;
        m1 = bandPass;
        m2 = lowPass;
    }

    float tick (float x) noexcept
    {
        float bp, lp;
        step (x, bp, lp);
        return m0 * x + m1 * bp + m2 * lp;
    }

    /** tick() of a filter whose mix is (0, 0, 1), as setLowpass leaves it: the same value
        without the products by 0 and 1. */
    float tickLowpass (float x) noexcept
    {
        float bp, lp;
        step (x, bp, lp);
        return lp;
    }

    /** tick() of a filter whose mix is (1, m1, −1), as setHighpass leaves it: the same value
        without the products by ±1. */
    float tickHighpass (float x) noexcept
    {
        float bp, lp;
        step (x, bp, lp);
        return x + m1 * bp - lp;
    }

    /** One step of the two integrators, giving the band-pass and low-pass outputs. */
    void step (float x, float& bp, float& lp) noexcept { stepIntegrators (x, ic1eq, ic2eq, a1, a2, a3, bp, lp); }

    /** The integrators' step for a float or, lane by lane, a vector of floats. */
    template <typename Value>
    [[gnu::always_inline]] static void stepIntegrators (Value x, Value& ic1, Value& ic2, Value a1, Value a2, Value a3, Value& bp,
                                 Value& lp) noexcept
    {
        const Value d = x - ic2;
        bp = a1 * ic1 + a2 * d;
        lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
    }

    void reset() noexcept
    {
        ic1eq = 0.0f;
        ic2eq = 0.0f;
    }
};

} // namespace tsr::dsp
