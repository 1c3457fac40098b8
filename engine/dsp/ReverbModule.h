#pragma once

#include "DelayLine.h"
#include "FxModule.h"
#include "ParamSmoother.h"
#include "RandomDrift.h"
#include "SchroederAllpass.h"
#include "Svf.h"

#include <array>

namespace tsr::dsp
{

/** Mono-in, stereo-out algorithmic reverb in five models: pre-delay, low cut and band limit,
    tapped early reflections, four series all-pass diffusers and an eight-line feedback delay
    network with a Householder matrix. Each line's gain is set from the decay time so the tail
    falls by 60 dB in that time, and a one-pole inside the loop lets the highs die sooner.
    The tail ducks under the source's attacks. */
class ReverbModule final : public FxModule
{
public:
    /** The choices of the model parameter. */
    enum Model
    {
        tightRoom = 0,
        plate,
        hybrid,
        shortAmbience,
        textural
    };

    void prepare (double sampleRate, int maxBlock) override;
    void reset() override;
    void process (float* left, float* right, int n, const float* padParams,
                  const FxTransport* transport) override;

    static constexpr int numLines = 8;
    static constexpr int maxEarlyTaps = 16;

private:
    struct TankLine
    {
        DelayLine line;
        SchroederAllpass diffuser; // TEXTURAL only: smears each pass inside the loop
        float length = 0.0f;       // frames
        float gain = 0.0f;
        float damp = 0.0f;
        float state = 0.0f;
        float lfoPhase = 0.0f;
        float lfoStep = 0.0f;
        RandomDrift drift;
    };

    struct EarlyTap
    {
        float delay = 0.0f; // frames
        float gainLeft = 0.0f;
        float gainRight = 0.0f;
    };

    std::array<TankLine, numLines> tank;
    DelayLine preLine, erLine;
    std::array<SchroederAllpass, 4> inputDiffusers;
    Svf lowCut, bandA, bandB;
    float erSmoothL = 0.0f, erSmoothR = 0.0f;

    std::array<EarlyTap, maxEarlyTaps> earlyTaps;
    int numEarlyTaps = 0;

    ParamSmoother size, mix;
    float fastLevel = 0.0f, slowLevel = 0.0f, duck = 0.0f;
    float duckRelease = 0.0f, fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f;

    double sampleRate = 44100.0;
    bool started = false;
};

} // namespace tsr::dsp
