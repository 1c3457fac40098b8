#pragma once

#include "DelayLine.h"

namespace tsr::dsp
{

/** All-pass diffuser: a delay line with feedback g and feed-forward -g around it, which
    smears a signal in time without colouring its long-term spectrum. The delay is a whole
    number of frames, so the tap needs no interpolation. */
struct SchroederAllpass
{
    DelayLine line;
    float gain = 0.6f;
    int delay = 100;

    float process (float s) noexcept
    {
        const float z = line.buffer[(size_t)((line.writeIndex - delay) & line.mask)];
        const float v = s + gain * z;
        line.write (v);
        return z - gain * v;
    }
};

} // namespace tsr::dsp
