#pragma once

#include <cstdint>

namespace tsr
{

/** The audition playhead, answered to a playhead query through the engine's reply queue. */
struct PlayheadReply
{
    std::int32_t requestId = 0;
    float frame = -1.0f; // frames of the sample; -1 when no audition sounds
};

} // namespace tsr
