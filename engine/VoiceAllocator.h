#pragma once

#include "engine/voice/Voice.h"

#include <array>
#include <cstdint>

namespace tsr
{

/** What a new note asks of voice allocation. */
struct VoiceRequest
{
    enum VoiceMode : std::int32_t
    {
        global = 0,
        mono = 1,
        poly = 2
    };

    std::int32_t pad = 0;
    std::int32_t voiceMode = global; // the pad's VOICE parameter, rounded and clamped
    bool globalPoly = true;          // the engine's MONO/POLY switch for GLOBAL pads
    std::int32_t chokeGroup = 0;     // 0 none, 1..16
};

/** The engine's 96 pad voices and the choice of which one plays a new note: choke groups,
    MONO pads, GLOBAL pads under global mono, a cap of 64 unfaded voices (the other 32 absorb
    the fades) and stealing when every voice is busy. Audio thread only, apart from
    prepare, which runs while the audio thread is stopped; nothing here allocates (threads
    and ownership: see SamplerEngine.h). */
class VoiceAllocator
{
public:
    static constexpr int numVoices = 96;
    static constexpr int maxUnfaded = 64;

    void prepare (double sampleRate) noexcept;

    /** Cuts, caps and picks a voice, then starts it with the trigger. Null when the voice
        did not start (no usable sample). */
    Voice* start (const VoiceRequest& request, const VoiceTrigger& trigger, const float* padParams,
                  const VoiceClock& clock) noexcept;

    Voice& voice (int index) noexcept { return voices[(size_t)index]; }
    const Voice& voice (int index) const noexcept { return voices[(size_t)index]; }
    std::int32_t chokeGroupOf (int index) const noexcept { return chokeGroups[(size_t)index]; }
    bool startedGlobal (int index) const noexcept { return globalFlags[(size_t)index]; }

    /** Voices that are sounding and not fading. */
    int numUnfaded() const noexcept;

    static bool isUnfaded (const Voice& v) noexcept { return v.state == 1; }
    static bool isIdle (const Voice& v) noexcept { return v.state == 0; }

private:
    int pickVoice() const noexcept;

    std::array<Voice, numVoices> voices;
    std::array<std::int32_t, numVoices> chokeGroups{};
    std::array<bool, numVoices> globalFlags{};
    std::uint64_t startCounter = 0;
};

} // namespace tsr
