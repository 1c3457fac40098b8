#pragma once

#include <vector>

namespace tsr
{

/** A frame-rate picture of where a sample changes: spectral flux over the whole band and over
    the band from 4 kHz up, and the loudness around each frame centre. Frame q is centred on
    sample q × hop; the three vectors have equal length. */
struct OnsetEnvelope
{
    int hop = 512;
    double frameRate = 0.0;
    std::vector<float> flux;     // positive log-spectral flux, divided by its peak
    std::vector<float> highFlux; // the same over the bins at and above 4 kHz, divided by its own peak
    std::vector<float> rms;      // of the mono signal around each frame centre, not normalised
};

/** Divides every value by the largest one when that is above 1e-9; otherwise leaves them. */
void normaliseToPeak (std::vector<float>& values);

/** One FFT per hop over the mean of the channels (2048 points and a 512 hop, or 4096 and 1024
    above 66 kHz). Any thread; allocates only the result and its scratch. Samples that are not
    finite are read as silence so that one bad sample cannot poison the whole envelope. */
OnsetEnvelope computeOnsetEnvelope (const float* const* channels, int numChannels, int numSamples,
                                    double sampleRate);

} // namespace tsr
