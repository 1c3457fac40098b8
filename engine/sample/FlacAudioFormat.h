#pragma once

#include "ReadOnlyAudioFormat.h"

namespace tsr
{

/** Reads FLAC files through libFLAC, as float. Unlike JUCE's reader, which pads a stream that
    ends before the length its STREAMINFO promises with silence and calls that a success, this
    one reports the short stream as a failed read, so a forged length costs no memory. A stream
    that does not state its length is scanned once to find it. */
class FlacAudioFormat : public ReadOnlyAudioFormat
{
public:
    FlacAudioFormat();

protected:
    std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* stream) override;
};

} // namespace tsr
