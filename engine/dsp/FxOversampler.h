#pragma once

#include "WideVectors.h"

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

    /** Up by four into the oversampler's own buffers; the returned block points into them.
        In VectorForm::fused (where the processor has it) the allpasses run compiled for AVX2
        with FMA: each section's multiply and add are rounded once, so the output leaves
        JUCE's bits within a stated bound. Every other form gives JUCE's bits. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input,
                                                   VectorForm form = VectorForm::plain) noexcept;

    /** Down by four from the oversampler's own buffers into `output`, of the length last
        taken up; the form as for processSamplesUp. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output, VectorForm form = VectorForm::plain) noexcept;

    /** processSamplesUp of this oversampler over a and of other over b at once, both blocks
        equally long: each oversampler's output and states end exactly as its own
        processSamplesUp (…, form) would leave them. Where the processor has AVX2 and the wide
        forms are not turned off, the two run on the eight lanes of one 256-bit vector (with FMA
        for VectorForm::fused, without it for the others, whose bits are the plain form's);
        elsewhere one after the other. Returns this oversampler's block, then other's. */
    std::array<juce::dsp::AudioBlock<float>, 2> processSamplesUpPair (FxOversampler& other,
                                                                      const juce::dsp::AudioBlock<const float>& a,
                                                                      const juce::dsp::AudioBlock<const float>& b,
                                                                      VectorForm form) noexcept;

    /** processSamplesDown of this oversampler into a and of other into b at once, both of the
        length the oversamplers last took up; each gets exactly what its own
        processSamplesDown (…, form) gives, as for processSamplesUpPair. */
    void processSamplesDownPair (FxOversampler& other, juce::dsp::AudioBlock<float>& a,
                                 juce::dsp::AudioBlock<float>& b, VectorForm form) noexcept;

    /** Both directions a frame at a time (FxOversamplerSteps.h), for a loop that weaves them
        into its own work. The samples live in the same buffers; the caller keeps a frame's
        oversampled samples between its upFrame and its downFrame. */
    struct Steps;
    /** The oversampled buffer of channel 0 or 1, as processSamplesUp's block points into it. */
    float* oversampledChannel (size_t channel) const noexcept { return oversampledChannels[channel]; }

    void reset() noexcept;
    size_t getOversamplingFactor() const noexcept { return 4; }
    float getLatencyInSamples() const noexcept { return latency; }

private:
    static constexpr int maxPairs = 8;

    // How many allpasses JUCE's design gives each stage direction at these settings: pairs on all
    // four lanes, and whether the direct path has a lone last one. Fixing them here lets every
    // state live in a register for the whole block; the constructor checks them against the design.
    static constexpr std::array<int, 2> upPairs{3, 2}, downPairs{3, 2};
    static constexpr std::array<bool, 2> upLone{true, true}, downLone{false, false};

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

    /** A stage direction run on vectors V: four lanes for one oversampler, eight for a pair. */
    template <typename V, int Pairs, bool Lone>
    struct Cascade;

    static void setUp (Direction& direction, float transitionWidth, float stopbandDb);

    // The loops of both directions: plainly, compiled for AVX2 with FMA, and the bodies both share.
    void upPlain (const float* left, const float* right, size_t n) noexcept;
    TSR_FUSED_VECTORS void upFused (const float* left, const float* right, size_t n) noexcept;
    void upAs (const float* left, const float* right, size_t n) noexcept;
    void downPlain (float* outLeft, float* outRight, size_t n) noexcept;
    TSR_FUSED_VECTORS void downFused (float* outLeft, float* outRight, size_t n) noexcept;
    void downAs (float* outLeft, float* outRight, size_t n) noexcept;

    // The pair's loops, this oversampler on lanes 0 to 3 and other on 4 to 7: compiled for
    // AVX2 without FMA (the plain form's bits) and with it, and the bodies both share.
    TSR_WIDE_VECTORS void upPairWide (FxOversampler& other, const float* const* a, const float* const* b,
                                      size_t n) noexcept;
    TSR_FUSED_VECTORS void upPairFused (FxOversampler& other, const float* const* a, const float* const* b,
                                        size_t n) noexcept;
    void upPairAs (FxOversampler& other, const float* const* a, const float* const* b, size_t n) noexcept;
    TSR_WIDE_VECTORS void downPairWide (FxOversampler& other, float* const* a, float* const* b, size_t n) noexcept;
    TSR_FUSED_VECTORS void downPairFused (FxOversampler& other, float* const* a, float* const* b, size_t n) noexcept;
    /** Which of the pair's loops gives the bits of `form`'s single one: none (false) where the
        two must run one after the other. */
    static bool pairRunsTogether (VectorForm form, bool& fused) noexcept;
    void downPairAs (FxOversampler& other, float* const* a, float* const* b, size_t n) noexcept;

    // Up: the first stage then the second, per sample; down: the second then the first.
    std::array<Direction, 2> up, down;
    std::array<std::vector<float>, 2> oversampled; // four times the input rate, per channel
    std::array<float*, 2> oversampledChannels{};
    size_t maxFrames = 0;
    float latency = 0.0f;
};

std::unique_ptr<FxOversampler> makeFxOversampler (int maxBlock);

} // namespace tsr::dsp
