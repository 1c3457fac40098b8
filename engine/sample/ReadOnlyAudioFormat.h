#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tsr
{

/** A compressed format that the instrument reads through a codec library and never writes.
    Subclasses only open readers. */
class ReadOnlyAudioFormat : public juce::AudioFormat
{
public:
    ReadOnlyAudioFormat (const juce::String& formatName, const juce::String& extensions);

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) final;

    /** Always null. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues,
                                              int qualityOptionIndex) final;

protected:
    /** A reader that owns the stream; its sample rate stays 0 when the stream is not of this
        format or cannot be decoded. */
    virtual std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* stream) = 0;
};

} // namespace tsr
