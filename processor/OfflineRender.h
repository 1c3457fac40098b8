#pragma once

#include "RenderRequest.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tsr
{

/** What an offline render produced: two channels of audio on success, or an error sentence
    for the status line and no audio. */
struct RenderResult
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 44100.0;
    float gainDb = 0.0f; // the (negative) gain applied so the render does not clip, else 0
    juce::String error;
};

/** One hit of the request's pad: its sample played once through a voice of its own with the
    pad's envelope and parameters, then through the sample slot's and the pad's effect chains
    (each a private copy), until the sound has died away or maxSeconds have passed. The result
    is trimmed to 50 ms after its last audible frame, scaled down when it would clip and faded
    out over its last 5 ms. progress (0 … 1) is written and cancel read with atomic operations,
    so another thread may watch and stop the render; either may be null. Runs on any thread
    with flush-to-zero on, and touches nothing but its request. */
RenderResult renderPad (const RenderRequest& request, std::atomic<float>* progress, std::atomic<bool>* cancel);

} // namespace tsr
