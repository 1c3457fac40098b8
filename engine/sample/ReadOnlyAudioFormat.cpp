/*
 * Supplies what read-only compressed formats have in common, leaving openReader to the subclass.
 * createReaderFor judges the reader it gets by its sample rate and settles who keeps the stream.
 */
#include "ReadOnlyAudioFormat.h"

namespace tsr
{

ReadOnlyAudioFormat::ReadOnlyAudioFormat (const juce::String& formatName, const juce::String& extensions)
    : juce::AudioFormat (formatName, extensions)
{
}

juce::Array<int> ReadOnlyAudioFormat::getPossibleSampleRates()
{
    return {};
}
juce::Array<int> ReadOnlyAudioFormat::getPossibleBitDepths()
{
    return {};
}
bool ReadOnlyAudioFormat::canDoStereo()
{
    return true;
}
bool ReadOnlyAudioFormat::canDoMono()
{
    return true;
}
// decodeSampleFile relies on this to let its buffer grow as frames arrive.
bool ReadOnlyAudioFormat::isCompressed()
{
    return true;
}

juce::AudioFormatReader* ReadOnlyAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                               bool deleteStreamIfOpeningFails)
{
    // openReader must not return null: the reader is used unchecked.
    auto reader = openReader (sourceStream);
    if (reader->sampleRate > 0.0)
        return reader.release();

    // The reader deletes input when it is destroyed on return, so it must let go of a stream the
    // caller keeps.
    if (!deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}

juce::AudioFormatWriter* ReadOnlyAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                               const juce::StringPairArray&, int)
{
    return nullptr;
}

} // namespace tsr
