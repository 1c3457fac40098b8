#pragma once

#include "ReadOnlyAudioFormat.h"

namespace tsr
{

/** Reads Ogg Vorbis files through libvorbisfile. Unlike JUCE's reader, which pads a stream
    that ends before the length its last page promises with silence and calls that a success,
    this one reports the short stream as a failed read, so a forged length costs no memory. */
class VorbisAudioFormat : public ReadOnlyAudioFormat
{
public:
    VorbisAudioFormat();

protected:
    std::unique_ptr<juce::AudioFormatReader> openReader (juce::InputStream* stream) override;
};

} // namespace tsr
