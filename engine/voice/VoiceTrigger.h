#pragma once

#include <cstdint>

namespace tsr
{

class SampleAsset;

/** What starts a voice: built by the engine for each note and read once by Voice::start. */
struct VoiceTrigger
{
    SampleAsset* asset = nullptr; // the voice takes its own counted reference
    int pad = -1;                 // 0..415, −1 for an audition voice
    int noteId = -1;
    float velocity = 1.0f; // 0..1
    int regionStart = 0;   // source frames; regionEnd ≤ 0 means the sample length
    int regionEnd = 0;
    int loopStart = 0; // source frames; loopEnd ≤ loopStart means the region end
    int loopEnd = 0;
    float pitchOffset = 0.0f; // semitones added to the note's pitch
    float attackScale = 1.0f; // multipliers of the pad's attack and decay times
    float decayScale = 1.0f;
    bool forceOneShot = false;    // plays to its end whatever the trigger mode
    bool raw = false;             // ignore the pad parameters (audition)
    std::uint32_t randomSeed = 0; // seed of the per-hit drift draws
};

} // namespace tsr
