#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>

namespace tsr
{

/** What the codec libraries' read, seek and tell callbacks need of a JUCE input stream. */
struct DecoderStream
{
    static juce::InputStream& of (void* stream) { return *static_cast<juce::InputStream*> (stream); }

    /** Bytes read, 0 at the end, negative on an error. */
    static int read (void* stream, void* data, size_t bytes)
    {
        return of (stream).read (data, (int)std::min (bytes, (size_t)1 << 30));
    }

    /** Moves to an offset from the start (SEEK_SET), the position (SEEK_CUR) or the end (SEEK_END). */
    static bool seek (void* stream, juce::int64 offset, int whence)
    {
        auto& in = of (stream);
        const auto base = whence == SEEK_CUR   ? in.getPosition()
                          : whence == SEEK_END ? in.getTotalLength()
                                               : 0;
        return base + offset >= 0 && in.setPosition (base + offset);
    }

    static juce::int64 tell (void* stream) { return of (stream).getPosition(); }
};

} // namespace tsr
