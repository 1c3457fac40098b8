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
    JUCE runs each channel and each polyphase path on its own, one stage and one feedback
    chain at a time; here both channels and both paths of a stage advance together, four lanes
    of one vector, and a sample goes through both stages before the next one starts, so every
    state stays in a register for the whole block. */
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

    /** One direction of one 2x stage: the allpass coefficients of its two paths and their
        states, kept between blocks. */
    struct Direction
    {
        // The i-th allpass of the direct path shares a vector with the i-th of the delayed
        // path; the direct path may have one more, the lone one, run on the first two lanes.
        // Lanes: left direct, right direct, left delayed, right delayed.
        int pairs = 0;
        bool lone = false;
        std::array<float, 4 * maxPairs> coefficients{};
        std::array<float, 4 * maxPairs> states{};
        float loneCoefficient = 0.0f;
        std::array<float, 2> loneStates{};
        std::array<float, 2> delay{}; // the delayed path's last output, per channel (down only)
    };

    template <int Pairs, bool Lone>
    struct Cascade;

    static void setUp (Direction& direction, float transitionWidth, float stopbandDb);

    // Up: the first stage then the second, per sample; down: the second then the first.
    std::array<Direction, 2> up, down;
    std::array<std::vector<float>, 2> oversampled; // four times the input rate, per channel
    std::array<float*, 2> oversampledChannels{};
    size_t maxFrames = 0;
    float latency = 0.0f;
};

std::unique_ptr<FxOversampler> makeFxOversampler (int maxBlock);

} // namespace tsr::dsp
