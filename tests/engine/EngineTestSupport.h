#pragma once

#include "engine/SamplerEngine.h"
#include "engine/model/PadParamRules.h"
#include "support/AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numbers>
#include <vector>

// A whole engine with its model, prepared at 48 kHz, and ways to drive it block by block as
// the processor would. Shared by the engine tests.
namespace tsr::test::engine
{

constexpr double engineRate = 48000.0;
constexpr int blockSize = 512;

/** A sample that reports its destruction, so a test can tell when and on which side of the
    audio-thread guard it was freed. */
class TrackedAsset : public SampleAsset
{
public:
    TrackedAsset (const juce::AudioBuffer<float>& audio, std::atomic<int>* destroyedCounter)
        : SampleAsset (audio, engineRate, "tracked", {}), destroyed (destroyedCounter)
    {
    }
    ~TrackedAsset() override
    {
        if (destroyed != nullptr)
            destroyed->fetch_add (1);
    }

private:
    std::atomic<int>* destroyed;
};

/** A mono sine of the given length, loud enough to hear, optionally counting its destruction. */
inline SampleAsset::Ptr sineAsset (int frames, double hz = 440.0, std::atomic<int>* destroyed = nullptr)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * (float)std::sin (2.0 * std::numbers::pi * hz * i / engineRate));
    return new TrackedAsset (audio, destroyed);
}

/** The default note map of a fresh mapping: pad i on note 36 + i up to note 127. */
inline void defaultPadNotes (MidiMapping& mapping)
{
    for (int p = 0; p < MidiMapping::numPads; ++p)
        mapping.padNotes[(size_t)p].store (p + 36 <= 127 ? p + 36 : -1);
    mapping.inputChannel.store (-1);
    mapping.playMode.store (0);
    mapping.keysPad.store (-1);
    mapping.channelSelectsBank.store (false);
    mapping.followBank.store (false);
    mapping.midiThru.store (false);
}

/** Pads, sequencer, mapping and engine as the processor builds them. */
class EngineFixture : public ::testing::Test
{
protected:
    EngineFixture() : engine (pads, sequencer, mapping)
    {
        defaultPadNotes (mapping);
        engine.prepare (engineRate, blockSize);
        left.assign (SamplerEngine::maxBlockSize, 0.0f);
        right.assign (SamplerEngine::maxBlockSize, 0.0f);
        midiOut.ensureSize (8192);
    }

    /** Puts a sample on a pad as a pad content edit does: publish, then give the engine the
        pad (chains only when asked, since each pair costs megabytes). */
    void load (int pad, const SampleAsset::Ptr& asset, bool withChains = false)
    {
        pads.setPadSample (pad, asset, 0, 0);
        if (withChains)
            EXPECT_TRUE (engine.ensurePadChains (pad).isEmpty());
        else
            engine.releaseUnusedAssets();
    }

    void setParam (int row, const char* id, float value) { pads.setParam (row, paramIndexForId (id), value); }

    /** One block as the processor renders it, with the buffers cleared first. */
    void block (int frames = blockSize, const HostTransport& transport = {})
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        midiOut.clear();
        engine.process (left.data(), right.data(), 0, frames, midiOut, transport);
        engine.midiInput().clear();
    }

    /** The same block inside the audio-thread guard. */
    void guardedBlock (int frames = blockSize, const HostTransport& transport = {})
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        midiOut.clear();
        runOnAudioThread ([&] { engine.process (left.data(), right.data(), 0, frames, midiOut, transport); });
        engine.midiInput().clear();
    }

    bool push (std::uint8_t kind, int pad = 0, float velocity = 1.0f, int source = 0)
    {
        EngineCommand c;
        c.kind = kind;
        c.pad = pad;
        c.velocity = velocity;
        c.source = source;
        return engine.pushCommand (c);
    }

    void midi (const juce::MidiMessage& message, int frame = 0)
    {
        engine.midiInput().addEvent (message, frame);
    }

    float peak (int frames = blockSize) const
    {
        float p = 0.0f;
        for (int i = 0; i < frames; ++i)
            p = std::max ({p, std::abs (left[(size_t)i]), std::abs (right[(size_t)i])});
        return p;
    }

    /** Index of the newest sounding voice, or -1. */
    int newestVoice() const
    {
        int newest = -1;
        for (int i = 0; i < SamplerEngine::numPadVoices; ++i)
        {
            const auto& v = engine.padVoice (i);
            if (v.state != 0 && (newest < 0 || v.allocationStamp > engine.padVoice (newest).allocationStamp))
                newest = i;
        }
        return newest;
    }

    int unfadedVoices() const { return engine.voices().numUnfaded(); }

    int unfadedVoicesOf (int pad) const
    {
        int n = 0;
        for (int i = 0; i < SamplerEngine::numPadVoices; ++i)
            n += engine.padVoice (i).state == 1 && engine.padVoice (i).pad == pad ? 1 : 0;
        return n;
    }

    PadTable pads;
    SequencerModel sequencer;
    MidiMapping mapping;
    SamplerEngine engine;
    std::vector<float> left, right;
    juce::MidiBuffer midiOut;
};

} // namespace tsr::test::engine
