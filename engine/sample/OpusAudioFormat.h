#pragma once

#include "ReadOnlyAudioFormat.h"

namespace tsr
{

/** Reads Ogg Opus files through libopusfile. Opus always decodes at 48 kHz, as float; chained
    streams whose links differ in channel count are read with the first link's channels. A stream
    that ends before the length its last page promises is a failed read. */
class OpusAudioFormat : public ReadOnlyAudioFormat
{
public:
    OpusAudioFormat();

protected:
    std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* stream) override;
};

} // namespace tsr
