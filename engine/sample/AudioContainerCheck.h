#pragma once

#include <juce_core/juce_core.h>

namespace tsr
{

/** What the chunk headers of a RIFF or RF64 WAVE file, or of an AIFF or AIFC file, say about
    it, judged before any decoder sees the file.

    The decoders trust the sizes they read: a metadata chunk that claims gigabytes makes them
    allocate gigabytes, and sound data that ends early they pad with silence. So:
    - A chunk that runs past the end of its own container (the RIFF or FORM size), or one before
      the sound data that runs past the end of the file, means a damaged or hostile header: the
      file does not fit.
    - A file cut short (an interrupted recording, a partial copy) keeps the header of the whole:
      its sound data chunk, or a chunk after it, runs past the end of the file but not past the
      container. It fits; only the frames it holds may be read, and a decoder is shown the
      file only up to the end of the sound data.
    Streams of other kinds fit, with nothing known; their own decoders judge them. */
struct ContainerLayout
{
    bool fits = true;

    /** Bytes of sound data that the sound chunk (WAVE "data", AIFF "SSND" after its offset)
        claims, and how many of them the stream holds; -1 when no sound chunk was found. */
    juce::int64 soundBytesClaimed = -1;
    juce::int64 soundBytesHeld = -1;

    /** The bytes from the start that a decoder may read: the whole stream, or up to the end of
        the sound data when the file was cut short in a chunk after it. */
    juce::int64 decodableBytes = 0;
};

/** Walks the stream's chunk headers; the stream's position is left at 0. */
ContainerLayout inspectAudioContainer (juce::InputStream& stream);

} // namespace tsr
