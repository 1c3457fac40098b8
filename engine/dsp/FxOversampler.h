#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

namespace tsr::dsp
{

/** The four-times oversampler of the filter and drive modules: two channels, two 2x stages of
    half-band polyphase IIR filters at maximum quality, sized for max (maxBlock, 4096) input
    frames so processing never allocates. Its latency is not compensated anywhere.

    The filters are JUCE's own (the allpass coefficients of juce::dsp::Oversampling at maximum
    quality, from the same design call) and every sample takes the same float operations in
    the same order, so the output is JUCE's to the bit. What differs is the order of the work:
    JUCE runs each channel and each polyphase path on its own, one feedback chain at a time;
    here both channels and both paths of a stage advance together, four lanes of one vector. */
class FxOversampler
{
public:
    explicit FxOversampler (int maxBlock);

    /** Up by four into the oversampler's own buffers; the returned block points into them. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    /** Down by four from the oversampler's own buffers into `output`, of the length last
        taken up. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

    void reset() noexcept;
    size_t getOversamplingFactor() const noexcept { return 4; }
    float getLatencyInSamples() const noexcept { return latency; }

private:
    static constexpr int maxPairs = 8;

    /** One 2x stage: the allpass coefficients of its two paths and their states, for up and down. */
    struct Stage
    {
        struct Direction
        {
            // The i-th allpass of the direct path shares a vector with the i-th of the delayed
            // path; the direct path may have one more, the lone one, run on two lanes.
            // Lanes: left direct, right direct, left delayed, right delayed.
            int pairs = 0;
            bool lone = false;
            std::array<float, 4 * maxPairs> coefficients{};
            std::array<float, 4 * maxPairs> states{};
            float loneCoefficient = 0.0f;
            std::array<float, 2> loneStates{};
            std::array<float, 2> delay{}; // the delayed path's last output, per channel (down only)
        };
        Direction up, down;
        std::array<std::vector<float>, 2> buffer; // the stage's output at its doubled rate
    };

    struct Cascade;

    static void setUp (Stage::Direction& direction, float transitionWidth, float stopbandDb);
    static void upStage (Stage::Direction& d, const float* const* in, float* const* out, size_t n) noexcept;
    static void downStage (Stage::Direction& d, const float* const* in, float* const* out, size_t n) noexcept;

    std::array<Stage, 2> stages;
    std::array<float*, 2> oversampledChannels{};
    size_t maxFrames = 0;
    float latency = 0.0f;
};

std::unique_ptr<FxOversampler> makeFxOversampler (int maxBlock);

} // namespace tsr::dsp
