#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>

namespace tsr
{

/** A float reader over a codec library that decodes block after block. It hands frames out in
    order, seeking only when asked for another position, and fails a read (with silence for the
    frames it could not deliver) when the stream ends or breaks before the length its header
    promised, where JUCE's own readers pad with silence and report success. */
class DecodedBlockReader : public juce::AudioFormatReader
{
public:
    DecodedBlockReader (juce::InputStream* stream, const juce::String& formatName);

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) final;

protected:
    /** Frames the decoder has ready: sample i of channel c at channel[c][i × stride]. A block may
        show up to eight channels; further ones read as the last shown. */
    struct Block
    {
        std::array<const float*, 8> channel{};
        int channels = 0;
        int stride = 1;
        int frames = 0;
    };

    /** Positions the decoder so that the next block starts at the frame. */
    virtual bool seekTo (juce::int64 frame) = 0;

    /** At most maxFrames frames from the current position on, which the reader then takes as
        consumed; no frames at the end of the stream or on an error. */
    virtual Block decode (int maxFrames) = 0;

private:
    juce::int64 position = 0; // the next frame handed out
};

} // namespace tsr
