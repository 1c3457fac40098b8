#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>

namespace tsr
{

/** The ids of the processor's 14 host parameters, in layout order; the position is the
    host-parameter index that MIDI bindings use. Saved mappings name host parameters by id. */
constexpr std::array<const char*, 14> hostParamIds{
    "master_volume", "global_poly", "clip_guard", "seq_swing", "seq_human_time", "seq_human_vel", "macro_1",
    "macro_2",       "macro_3",     "macro_4",    "macro_5",   "macro_6",        "macro_7",       "macro_8"};

/** The id of a host parameter, the index clamped into 0..13. */
inline const char* hostParamId (int index) noexcept
{
    return hostParamIds[(size_t)std::clamp (index, 0, (int)hostParamIds.size() - 1)];
}

/** The index of the host parameter with exactly this id, or -1. */
inline int hostParamIndexForId (juce::StringRef id) noexcept
{
    for (size_t i = 0; i < hostParamIds.size(); ++i)
        if (juce::String (hostParamIds[i]) == id)
            return (int)i;

    return -1;
}

} // namespace tsr
