#pragma once

#include "engine/model/ChainOrder.h"
#include "engine/model/PadParamTable.h"
#include "engine/sample/SampleAsset.h"

#include <array>
#include <cstdint>

namespace tsr
{

class PadTable;

/** Everything an offline render of one pad needs, copied from the live model on the message
    thread so the render on the job thread never touches it: the pad's sample (one more
    counted reference), parameters, effect order, region and loop, and the sample slot's
    chain when that slot has any effect switched on. */
struct RenderRequest
{
    RenderRequest() = default;

    /** Captures pad (clamped) of the table for a render at the given rate and tempo.
        Message thread. */
    RenderRequest (const PadTable& pads, int pad, double sampleRate, double bpm);

    int pad = 0;
    SampleAsset::Ptr asset;
    std::array<float, numPadParams> padParams{};
    std::uint64_t padOrder = ChainOrder::identityWord;
    int slot = -1; // the sample slot whose chain runs first, -1 for none
    std::array<float, numPadParams> slotParams{};
    std::uint64_t slotOrder = ChainOrder::identityWord;
    int regionStart = 0, regionEnd = 0, loopStart = 0, loopEnd = 0;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    float bankTune = 0.0f; // semitones
    float velocity = 1.0f;
    bool withEffects = true;
    double maxSeconds = 60.0;
};

} // namespace tsr
