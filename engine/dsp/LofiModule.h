#pragma once

#include "FxModule.h"
#include "RandomDrift.h"
#include "Svf.h"

#include <array>

namespace tsr::dsp
{

/** An early sampler's converter: a clock at its own rate, with a slightly wandering period,
    samples and holds the signal and quantises each held value to a continuous bit depth
    (linear or mu-law), optionally after a band-limiting low-pass; the result is mixed with
    the dry signal.

    A converter tick that lands exactly on a frame boundary belongs to the frame that starts
    there, so a converter running at the sample rate returns each frame's own quantised
    input, without a frame of delay. */
class LofiModule final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;

private:
    struct Channel
    {
        Svf antiAliasA, antiAliasB;
        float current = 0.0f;
        float previous = 0.0f;
    };

    std::array<Channel, 2> channels{};
    RandomDrift jitter;
    float mix = 0.0f;
    float mixCoefficient = 0.0f;
    double phase = 1.0;
    double sampleRate = 44100.0;
    bool started = false;
};

} // namespace tsr::dsp
