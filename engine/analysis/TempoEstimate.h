#pragma once

#include "OnsetEnvelope.h"

namespace tsr
{

/** A sample's tempo: a multiple of 0.01 between 50 and 230 BPM, or 0 when none was found. */
struct TempoEstimate
{
    double bpm = 0.0;
    float confidence = 0.0f; // 0 to 1
};

/** Autocorrelates the onset envelope and scores every tempo from 50 to 230 BPM in 0.05 steps
    against its harmonics, a preference for tempos near 110 BPM and for loops a whole number of
    bars long; a loop that lands within 2 % of such a length is snapped onto it. numSamples and
    sampleRate are those of the analysed sample: they give its duration. */
TempoEstimate estimateTempo (const OnsetEnvelope& onsets, double sampleRate, int numSamples);

} // namespace tsr
