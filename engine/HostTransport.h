#pragma once

namespace tsr
{

/** The host's position for one host block, as the processor reads it. */
struct HostTransport
{
    bool hasInfo = false;
    bool isPlaying = false;
    double bpm = 0.0;         // 0 when the host gives none
    double ppqPosition = 0.0; // quarter notes at the start of the host block
    double quarterNotesPerBar = 4.0;
};

} // namespace tsr
