/*
 * Turns a request for a new note into a playing voice. A start first fades the voices the new note
 * cuts off, fades one more if the cap on unfaded voices is reached, and only then picks a slot and
 * starts it. Arrays parallel to the voices remember the choke group and mode each was started
 * with, and a rising stamp orders them by age.
 */
#include "VoiceAllocator.h"

namespace tsr
{

void VoiceAllocator::prepare (double sampleRate) noexcept
{
    for (auto& v : voices)
        v.prepare (sampleRate);
    chokeGroups.fill (0);
    globalFlags.fill (false);
}

int VoiceAllocator::numUnfaded() const noexcept
{
    int n = 0;
    for (const auto& v : voices)
        n += isUnfaded (v) ? 1 : 0;
    return n;
}

int VoiceAllocator::pickVoice() const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (isIdle (voices[(size_t)i]))
            return i;

    // Every voice is busy: the oldest fading one, else the oldest of all.
    int oldestFading = -1, oldest = 0;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = voices[(size_t)i];
        if (v.state == 2 &&
            (oldestFading < 0 || v.allocationStamp < voices[(size_t)oldestFading].allocationStamp))
            oldestFading = i;
        if (v.allocationStamp < voices[(size_t)oldest].allocationStamp)
            oldest = i;
    }
    return oldestFading >= 0 ? oldestFading : oldest;
}

Voice* VoiceAllocator::start (const VoiceRequest& request, const VoiceTrigger& trigger,
                              const float* padParams, const VoiceClock& clock) noexcept
{
    const bool globalMono = request.voiceMode == VoiceRequest::global && !request.globalPoly;
    for (int i = 0; i < numVoices; ++i)
    {
        auto& v = voices[(size_t)i];
        if (!isUnfaded (v) || v.pad < 0)
            continue;
        // A pad's own earlier notes are exempt from its choke group; the mono and global rules
        // deal with them.
        const bool choked =
            request.chokeGroup > 0 && v.pad != request.pad && chokeGroups[(size_t)i] == request.chokeGroup;
        const bool sharedGlobal = globalMono && globalFlags[(size_t)i];
        const bool monoRetrigger = request.voiceMode == VoiceRequest::mono && v.pad == request.pad;
        if (choked || sharedGlobal || monoRetrigger)
            v.fadeOut();
    }

    if (numUnfaded() >= maxUnfaded)
    {
        // The cap is reached, so at least one voice is unfaded and the search is sure to set the
        // pointer.
        Voice* oldest = nullptr;
        for (auto& v : voices)
            if (isUnfaded (v) && (oldest == nullptr || v.allocationStamp < oldest->allocationStamp))
                oldest = &v;
        oldest->fadeOut();
    }

    // A stolen voice is restarted in place: it drops its sample at once, without a fade.
    const int index = pickVoice();
    auto& v = voices[(size_t)index];
    v.start (trigger, padParams, clock);
    if (isIdle (v))
        return nullptr;

    v.allocationStamp = ++startCounter;
    chokeGroups[(size_t)index] = request.chokeGroup;
    // Recorded even while GLOBAL pads play polyphonically, so a later start under global mono
    // still cuts this voice.
    globalFlags[(size_t)index] = request.voiceMode == VoiceRequest::global;
    return &v;
}

} // namespace tsr
