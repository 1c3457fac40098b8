#pragma once

#include "engine/analysis/KeyDetection.h"
#include "engine/analysis/OnsetEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace tsr
{

/** One decoded sample in memory, shared by pads, pool slots, voices, slice sets, views and jobs
    through counted references.

    Its maker (the pool's loader or the resample job) constructs it and calls analyse() on its
    own thread before any other thread sees it; from then on the audio, the mip levels, the
    overview and the analysis never change and are read without locks. Only tune, tempoFactor
    and bankSlot (written on the message thread, read by the audio thread when a voice starts or
    a pad's chain is chosen, hence atomics) and file (message thread only) change later. Samples that are not finite numbers are stored as
    silence, so no reader ever meets one. */
class SampleAsset : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SampleAsset>;

    /** Zero frames before and after every channel of every level, so that readers may index up
        to this far outside the data without bounds checks. */
    static constexpr int guardFrames = 32;

    /** The audio at one rate: frame i of channel c at audio sample i + guardFrames. */
    struct MipLevel
    {
        juce::AudioBuffer<float> audio;
        int frames = 0;
    };

    /** Waveform bins: channel c, bin b at index c × binCount + b. minimum ≤ 0 ≤ maximum. */
    struct OverviewLevel
    {
        int samplesPerBin = 0;
        int binCount = 0;
        std::vector<float> minimum;
        std::vector<float> maximum;
        std::vector<float> rms;
    };

    /** Keeps the first two channels of the source (a source without channels gives one silent
        one); a rate of 0 or less reads as 44100 Hz. Runs no analysis. */
    SampleAsset (const juce::AudioBuffer<float>& source, double sampleRate, const juce::String& name,
                 const juce::File& file);

    /** Peak, overview, quarter-rate envelope, mip levels, onsets, transients, tempo and key.
        Called once by the maker, on its thread, before the asset is handed on. */
    void analyse();

    /** Frame 0 of a channel of the full-rate audio. The channel is clamped into the asset's
        channels, so channel 1 of a mono asset is channel 0 again. */
    const float* channelData (int channel) const noexcept;

    /** The coarsest overview level whose bins are no wider than samplesPerPixel; null below 32. */
    const OverviewLevel* overviewLevelFor (double samplesPerPixel) const noexcept;

    /** The frame nearest to position, within radius frames, where the mono sum crosses zero;
        of the two frames around the crossing the one nearer zero. Without a crossing, position
        clamped to 1 … length − 1. */
    int findZeroCrossing (int position, int radius) const noexcept;

    std::vector<MipLevel> mipLevels; // [0] full rate, then up to four levels at half the rate each
    int length = 0;
    int numChannels = 1;
    double sampleRate = 44100.0;
    int bitsPerSample = 0; // as the file's reader reported; 0 for rendered buffers
    juce::String name;
    juce::File file;
    bool rendered = false;
    std::vector<OverviewLevel> overview; // finest first: 32, 128, 512 … samples per bin
    std::vector<float> quarterEnvelope;  // signed mono signal at a quarter of the rate
    OnsetEnvelope onsets;
    std::vector<int> transients; // full-rate frames, ascending
    double bpm = 0.0;
    float bpmConfidence = 0.0f;
    float peak = 0.0f;
    KeyEstimate key;
    std::atomic<float> tune { 0.0f };        // semitones
    std::atomic<float> tempoFactor { 1.0f }; // multiplies the detected tempo
    std::atomic<int> bankSlot { -1 };        // the sample-pool slot holding the asset, −1 when none

private:
    void buildOverview();
    void buildQuarterEnvelope();
    void buildMipLevels();
    float monoSum (int frame) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleAsset)
};

} // namespace tsr
