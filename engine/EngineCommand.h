#pragma once

#include <cstdint>

namespace tsr
{

class SampleAsset;

/** What the message thread asks of the audio engine, copied whole into the engine's command
    queue (SamplerEngine::pushCommand). The sample is a plain pointer: the engine keeps a
    counted reference for it on the message thread until the audio thread is done with it. */
struct EngineCommand
{
    enum Kind : std::uint8_t
    {
        noteOn = 0,
        noteOff = 1,
        auditionStart = 2,
        auditionStop = 3,
        panic = 4,
        releasePad = 5,
        sequencerPlay = 6,
        playFromStart = 7,
        sequencerStop = 8,
        countInAudition = 9,
        playheadQuery = 10,
        rewind = 11
    };

    /** Source value of the computer keyboard; anything else is a pointer or on-screen control. */
    static constexpr std::int32_t keyboardSource = 1;

    std::uint8_t kind = noteOn;
    std::int32_t pad = 0; // pad row 0..415; the request id of a playhead query
    float velocity = 1.0f;
    std::int32_t source = 0;
    SampleAsset* asset = nullptr; // auditions and count-ins
    std::int32_t start = 0;       // audition region [start, end) in frames
    std::int32_t end = 0;
    double bpm = 120.0;     // count-in tempo
    std::int32_t count = 0; // count-in beats
};

static_assert (sizeof (void*) != 8 || sizeof (EngineCommand) == 48);

} // namespace tsr
