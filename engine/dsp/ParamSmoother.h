#pragma once

namespace tsr::dsp
{

/** One-pole glide of a control value toward its target, advanced once per sample. */
struct ParamSmoother
{
    float value = 0.0f;
    float coefficient = 0.0f;

    /** The time constant is a fifth of the ramp, so a step is within 1 % after `seconds`. */
    void setRampTime (double sampleRate, float seconds) noexcept;

    float next (float target) noexcept
    {
        value = target + (value - target) * coefficient;
        return value;
    }

    /** `count` samples at once, each the same step as next(). */
    float advance (float target, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            value = target + (value - target) * coefficient;
        return value;
    }
};

} // namespace tsr::dsp
