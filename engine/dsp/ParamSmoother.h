#pragma once

#include <bit>
#include <cstdint>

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

    /** `count` samples at once, each the same step as next(). A glide ends on a value that a
        step leaves as it is, to the bit (the target, or a float step or so from it), and every
        later step leaves it so too: the steps stop there, and a resting smoother costs one. */
    float advance (float target, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const float stepped = target + (value - target) * coefficient;
            if (std::bit_cast<std::uint32_t> (stepped) == std::bit_cast<std::uint32_t> (value))
                break;
            value = stepped;
        }
        return value;
    }
};

} // namespace tsr::dsp
