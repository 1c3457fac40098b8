#pragma once

#include <juce_core/juce_core.h>

namespace tsr
{

/** Whether every chunk of a RIFF or RF64 WAVE file, or of an AIFF or AIFC file, lies inside
    the stream, judged from the chunk headers alone before any decoder sees the file.

    The decoders trust the sizes they read: a metadata chunk that claims gigabytes makes them
    allocate gigabytes, and a data chunk that claims more than the file holds makes them pad the
    sample with silence. Either means a damaged or hostile file, so both are refused here. Streams
    of other kinds pass; their own decoders judge them. The stream's position is left at 0. */
bool containerChunksFit (juce::InputStream& stream);

} // namespace tsr
