#include "SamplerEngine.h"

#include "engine/dsp/DelayModule.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The timed services that add events or sound around a block's event walk: pattern playback,
// note repeat, and the metronome and count-in clicks. Audio thread only.

namespace tsr
{

namespace
{
// NOTE REPEAT's rates are the delay's synced divisions, "1/32" to "1 BAR".
constexpr const auto& divisionBeats = dsp::DelayModule::divisionBeats;
static_assert (divisionBeats.size() == SamplerEngine::numNoteRepeatDivisions);

// Frames are truncated, after a nudge of a millionth of a frame: a grid line that lies on a
// frame in exact arithmetic may come out a hair below it in floating point, and must not
// land one frame early.
constexpr double frameNudge = 1e-6;

int frameInBlock (double frames, int numSamples) noexcept
{
    if (!(frames > 0.0))
        return 0;
    return (int)std::min (frames + frameNudge, (double)std::max (numSamples - 1, 0));
}
} // namespace

double SamplerEngine::noteRepeatBeats (int division) noexcept
{
    return divisionBeats[(size_t)std::clamp (division, 0, numNoteRepeatDivisions - 1)];
}

//==============================================================================
void SamplerEngine::sequencerStep (int numSamples) noexcept
{
    auto appendSequencerEvents = [this] (int count, bool atBlockStart)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& s = sequencerOutput[(size_t)i];
            EngineEvent e;
            e.kind = s.on ? EngineEvent::noteOn : EngineEvent::noteOff;
            e.frame = atBlockStart ? 0 : s.frame;
            e.pad = s.pad;
            e.velocity = s.velocity;
            e.noteId = EngineEvent::sequencerNoteId;
            e.source = EngineEvent::sequencer;
            appendEvent (e);
        }
    };

    if (lastBlockPlaying && !timing.playing)
    {
        appendSequencerEvents (sequencer.stopPlayback (sequencerOutput.data(), (int)sequencerOutput.size()),
                               true);

        if (!lastBlockHostPlaying)
        {
            // The next start of the internal transport continues inside the pattern.
            const double bpb = sequencer.beatsPerBar.load() > 0.0 ? sequencer.beatsPerBar.load() : 4.0;
            const double length = sequencer.patternLengthTicks (bpb) / 960.0;
            double wrapped = std::fmod (internalPosition - sequencer.getLoopStart(), length);
            if (wrapped < 0.0)
                wrapped += length;
            internalPosition = wrapped;
            sequencer.transportPosition.store (wrapped);
        }
    }

    if (timing.playing && numSamples > 0 && timing.beatsPerSample > 0.0)
        appendSequencerEvents (sequencer.processBlock (timing.blockStart, numSamples, timing.beatsPerSample,
                                                       clock.bpm, timing.beatsPerBar, sequencerOutput.data()),
                               false);
}

//==============================================================================
void SamplerEngine::scheduleNoteRepeat (double position, double beatsPerSample, int numSamples) noexcept
{
    const double f = noteRepeatBeats (noteRepeatDiv.load());
    const double blockEnd = position + numSamples * beatsPerSample;
    const bool on = noteRepeat.load();

    auto frameOf = [&] (double beat)
    { return beatsPerSample > 0.0 ? frameInBlock ((beat - position) / beatsPerSample, numSamples) : 0; };
    auto append = [this] (const NoteRepeatHold& h, bool noteOnEvent, int frame)
    {
        EngineEvent e;
        e.kind = noteOnEvent ? EngineEvent::noteOn : EngineEvent::noteOff;
        e.frame = frame;
        e.pad = h.row;
        e.noteId = EngineEvent::noteRepeatNoteId;
        e.source = EngineEvent::noteRepeat;
        e.velocity = noteOnEvent ? h.velocity : 0.0f;
        e.pitchOffset = h.pitchOffset;
        appendEvent (e);
    };

    for (auto& h : holds)
    {
        if (!h.active)
            continue;
        if (!on)
        {
            h.active = false;
            append (h, false, 0);
            continue;
        }

        // A grid line far from this block means the position jumped (the transport started,
        // stopped or looped): the repeats go on from the first grid line after the block
        // start instead of waiting for, or racing through, the old one.
        if (!(h.nextOn >= 0.0) || h.nextOn < position - f || h.nextOn > blockEnd + f)
            h.nextOn = (std::floor (position / f) + 1.0) * f;

        if (h.nextOff >= 0.0 && h.nextOff < blockEnd && h.nextOff < h.nextOn)
        {
            append (h, false, frameOf (h.nextOff));
            h.nextOff = -1.0;
        }

        while (h.nextOn < blockEnd)
        {
            const int frame = frameOf (h.nextOn);
            if (h.nextOff >= 0.0) // a note-off still pending goes at the retrigger
                append (h, false, frame);
            append (h, true, frame);
            h.nextOff = h.nextOn + f / 2.0;
            h.nextOn += f;
        }
    }
}

//==============================================================================
void SamplerEngine::addClick (int frame, bool accent, int numSamples) noexcept
{
    if (numClicks < maxClicksPerBlock)
        clicks[(size_t)numClicks++] = {frameInBlock ((double)frame, numSamples), accent};
}

void SamplerEngine::scheduleClicks (bool isPlaying, double blockStart, double beatsPerSample,
                                    int numSamples) noexcept
{
    numClicks = 0;

    if (countIn.remainingBeats > 0 || countIn.active)
    {
        while (countIn.framesToNextBeat < numSamples)
        {
            const int frame = frameInBlock (countIn.framesToNextBeat, numSamples);
            if (countIn.remainingBeats <= 0)
            {
                EngineEvent e;
                e.kind = EngineEvent::auditionStart;
                e.frame = frame;
                e.asset = countIn.auditionAsset;
                e.start = countIn.auditionStart;
                e.end = countIn.auditionEnd;
                appendEvent (e);
                countIn.active = false;
                countInBeats.store (0);
                countIn.afterCountPhase = countIn.framesToNextBeat;
                countIn.afterCountClicks = true;
                countIn.afterCountBeats = 0;
                // The audition voice holds the sample from this block on.
                keeper.publishCountIn (nullptr);
                break;
            }
            addClick (frame, countIn.remainingBeats == countIn.totalBeats, numSamples);
            countInBeats.store (countIn.remainingBeats);
            --countIn.remainingBeats;
            countIn.framesToNextBeat += countIn.framesPerBeat;
        }
        if (countIn.active)
            countIn.framesToNextBeat -= numSamples;
    }

    if (countIn.afterCountClicks)
    {
        if (countIn.afterCountBeats < 1 || auditionPlayhead.load() >= 0.0f)
        {
            while (countIn.afterCountPhase < numSamples)
            {
                if (metronome.load())
                    addClick ((int)countIn.afterCountPhase, countIn.afterCountBeats % 4 == 0, numSamples);
                ++countIn.afterCountBeats;
                countIn.afterCountPhase += countIn.framesPerBeat;
            }
            countIn.afterCountPhase -= numSamples;
            return;
        }
        countIn.afterCountClicks = false;
    }

    if (countIn.active || !metronome.load() || !(beatsPerSample > 0.0))
        return;

    const double start = isPlaying ? blockStart : freeRunningBeats;
    const double beatsPerBar = isPlaying ? std::max (timing.beatsPerBar, 1.0) : 4.0;
    const double end = start + numSamples * beatsPerSample;
    for (double m = std::ceil (start - 1e-9); m < end && numClicks < maxClicksPerBlock; m += 1.0)
    {
        const double bar = std::round (m / beatsPerBar) * beatsPerBar;
        addClick ((int)std::floor ((m - start) / beatsPerSample + frameNudge), std::abs (m - bar) < 1e-6,
                  numSamples);
    }
}

void SamplerEngine::renderClicks (float* left, float* right, int numSamples) noexcept
{
    if (numClicks == 0 && clickVoice.amplitude < 0.0001f)
        return;

    // Producers append in frame order; an insertion sort (stable, in place, never allocating)
    // makes sure of it so one cursor can start them.
    for (int i = 1; i < numClicks; ++i)
        for (int j = i; j > 0 && clicks[(size_t)j - 1].frame > clicks[(size_t)j].frame; --j)
            std::swap (clicks[(size_t)j - 1], clicks[(size_t)j]);

    constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
    int next = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        bool started = false;
        bool accent = false;
        while (next < numClicks && clicks[(size_t)next].frame <= i)
        {
            started = true;
            accent = clicks[(size_t)next].accent; // several on one frame: the last wins
            ++next;
        }
        if (started)
        {
            clickVoice.phase = 0.0f;
            clickVoice.amplitude = 1.0f;
            clickVoice.level = accent ? 0.42f : 0.3f;
            clickVoice.phaseStep = twoPi * (accent ? 1760.0f : 1320.0f) / (float)rate;
        }
        if (clickVoice.amplitude >= 0.0001f)
        {
            const float s = std::sin (clickVoice.phase) * clickVoice.amplitude * clickVoice.level;
            left[i] += s;
            right[i] += s;
            clickVoice.phase += clickVoice.phaseStep;
            if (clickVoice.phase > twoPi)
                clickVoice.phase -= twoPi;
            clickVoice.amplitude *= clickVoice.decay;
        }
    }
    numClicks = 0;
}

} // namespace tsr
