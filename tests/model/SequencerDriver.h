#pragma once

#include "engine/model/SequencerModel.h"
#include "support/AudioThreadGuard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

namespace tsr::test
{

/** Plays a SequencerModel block by block as the engine does, on a sample clock: block start
    beats are computed from the absolute frame, never accumulated, so any block size sees the
    same transport. Every model call runs under the audio-thread guard. Collected events carry
    their absolute sample position.
*/
struct SequencerDriver
{
    struct Hit
    {
        std::int64_t sample;
        int pad;
        float velocity;
        bool on;

        bool operator== (const Hit&) const = default;
    };

    explicit SequencerDriver (SequencerModel& sequencer) : model (sequencer) {}

    SequencerModel& model;
    double sampleRate = 48000.0;
    double tempo = 120.0;
    double beatsPerBar = 4.0;
    std::int64_t frame = 0;
    std::vector<Hit> hits;
    std::array<SequencerEvent, SequencerModel::maxOutputEvents> events{};

    double beatsPerFrame() const { return tempo / 60.0 / sampleRate; }
    double beatAt (std::int64_t sample) const { return static_cast<double> (sample) * beatsPerFrame(); }
    std::int64_t framesFor (double beats) const
    {
        return static_cast<std::int64_t> (beats / beatsPerFrame() + 0.5);
    }

    /** Plays blocks of blockSize frames (the last one shorter) until the given frame. */
    void playUntil (std::int64_t endFrame, int blockSize)
    {
        while (frame < endFrame)
        {
            const auto n = static_cast<int> (std::min<std::int64_t> (blockSize, endFrame - frame));
            const auto count = runOnAudioThread (
                [&] {
                    return model.processBlock (beatAt (frame), n, beatsPerFrame(), tempo, beatsPerBar,
                                               events.data());
                });
            collect (count);
            frame += n;
        }
    }

    void playBeats (double beats, int blockSize) { playUntil (frame + framesFor (beats), blockSize); }

    /** The transport stops: the engine calls stopPlayback instead of the block step. */
    void stop()
    {
        const auto count = runOnAudioThread (
            [&] { return model.stopPlayback (events.data(), SequencerModel::maxOutputEvents); });
        collect (count);
    }

    /** A live hit (and its release) at the start of the next block, as the engine's note handling records it.
     */
    void recordHit (int pad, float velocity) { recordHitAt (pad, velocity, beatAt (frame)); }

    void recordHitAt (int pad, float velocity, double beat)
    {
        runOnAudioThread ([&] { model.recordNoteOn (pad, velocity, beat, beatsPerBar); });
    }

    void releaseAt (int pad, double beat, float playMode, float loopMode = 0.0f)
    {
        runOnAudioThread ([&] { model.recordNoteOff (pad, beat, beatsPerBar, playMode, loopMode); });
    }

    std::vector<Hit> noteOns() const { return filtered (true); }
    std::vector<Hit> noteOffs() const { return filtered (false); }

private:
    void collect (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& e = events[static_cast<std::size_t> (i)];
            hits.push_back ({frame + e.frame, e.pad, e.velocity, e.on});
        }
    }

    std::vector<Hit> filtered (bool on) const
    {
        std::vector<Hit> result;
        std::copy_if (hits.begin(), hits.end(), std::back_inserter (result),
                      [on] (const Hit& h) { return h.on == on; });
        std::sort (result.begin(), result.end(),
                   [] (const Hit& a, const Hit& b)
                   { return std::tie (a.sample, a.pad) < std::tie (b.sample, b.pad); });
        return result;
    }
};

} // namespace tsr::test
