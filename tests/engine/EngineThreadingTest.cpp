#include "EngineTestSupport.h"

#include <thread>

namespace tsr::test::engine
{
namespace
{

// A real audio thread renders blocks while this thread, the message thread, does what the
// editor and the edits do at the same time: queue notes and auditions of fresh samples,
// replace and clear pads, create chains, move parameters and settings, read replies and
// published state, and let go of samples. Run under ThreadSanitizer this shows the engine's
// sharing free of races; everywhere it shows every sample freed, none of them on the audio
// thread.
class EngineThreading : public EngineFixture
{
protected:
    /** A sample that counts its destruction, as every sample of these tests does. */
    SampleAsset::Ptr fresh (int frames, double hz)
    {
        ++created;
        return sineAsset (frames, hz, &destroyed);
    }

    std::atomic<int> destroyed{0};
    int created = 0;
};

TEST_F (EngineThreading, MessageThreadEditsWhileTheAudioThreadRenders)
{
    for (int p = 0; p < 8; ++p)
        load (p, fresh (4000 + 500 * p, 200.0 + 40.0 * p));

    std::atomic<bool> stop{false};
    std::atomic<int> blocksRendered{0};
    std::thread audio (
        [&]
        {
            std::vector<float> l (blockSize), r (blockSize);
            juce::MidiBuffer out;
            out.ensureSize (16384);
            for (int b = 0; !stop.load() || b < 200; ++b)
            {
                AudioThreadGuard guard;
                auto& in = engine.midiInput();
                in.clear();
                if (b % 2 == 0)
                    in.addEvent (juce::MidiMessage::noteOn (1, 36 + b % 8, (juce::uint8)100), b % blockSize);
                else
                    in.addEvent (juce::MidiMessage::noteOff (1, 36 + (b - 1) % 8), 3);
                std::fill (l.begin(), l.end(), 0.0f);
                std::fill (r.begin(), r.end(), 0.0f);
                out.clear();
                engine.process (l.data(), r.data(), 0, blockSize, out, {});
                blocksRendered.fetch_add (1);
            }
        });

    for (int step = 0; step < 400; ++step)
    {
        push (EngineCommand::noteOn, step % 8, 0.8f, step % 2);
        if (step % 3 == 0)
            push (EngineCommand::noteOff, (step - 3 + 8) % 8, 0.0f, (step - 3) % 2 != 0 ? 1 : 0);
        if (step % 10 == 0)
        {
            auto audition = fresh (3000, 600.0);
            EngineCommand c;
            c.kind = step % 20 == 0 ? EngineCommand::auditionStart : EngineCommand::countInAudition;
            c.asset = audition.get();
            c.end = 3000;
            c.count = 2;
            engine.pushCommand (c);
        }
        if (step % 7 == 0)
            pads.setPadSample (step % 8, fresh (3000 + step, 300.0), 0, 0);
        if (step % 11 == 0)
            pads.clearPad ((step + 3) % 8);
        if (step % 13 == 0)
            load ((step + 3) % 8, fresh (5000, 250.0));
        if (step % 50 == 25)
            engine.ensurePadChains (step / 50);
        pads.setParam (step % 8, paramIndexForId ("volume"), -(float)(step % 12));
        engine.instrument.store (step % 40 < 10);
        engine.globalPoly.store (step % 3 != 0);
        engine.midiOut.store (step % 2 == 0);
        push (EngineCommand::playheadQuery, step);
        PlayheadReply reply;
        while (engine.popReply (reply))
        {
        }
        (void)engine.activeVoices.load();
        (void)engine.lastTriggerPad.load();
        (void)pads.row (step % 8).peak.load();
        engine.releaseUnusedAssets();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    stop.store (true);
    audio.join();
    EXPECT_GE (blocksRendered.load(), 200);

    for (int p = 0; p < 8; ++p)
        pads.clearPad (p);
    push (EngineCommand::auditionStop);
    push (EngineCommand::panic);
    for (int b = 0; b < 4; ++b)
    {
        guardedBlock();
        engine.releaseUnusedAssets();
    }
    engine.prepare (engineRate, blockSize);
    EXPECT_EQ (engine.numKeptAssets(), 0);
    EXPECT_EQ (destroyed.load(), created);
}

// The audio thread renders in bursts of three blocks and pauses after each until the message
// thread has taken five more steps, as a host may stop and start calling. The message thread
// never waits: it plays the pads, swaps their samples and lets go of what the audio thread can
// no longer reach, during bursts and pauses alike, and only the keeper's own publishing tells
// it which is which. Under ThreadSanitizer this shows the frees made in a pause racing with no
// read of the audio thread; everywhere it shows every sample freed, none on the audio thread.
TEST_F (EngineThreading, SamplesSwappedWhileTheAudioThreadPausesGoOnTheMessageThread)
{
    for (int p = 0; p < 4; ++p)
        load (p, fresh (3000, 200.0 + 50.0 * p));

    std::atomic<int> steps{0};
    std::atomic<bool> stop{false};
    std::thread audio (
        [&]
        {
            std::vector<float> l (blockSize), r (blockSize);
            juce::MidiBuffer out;
            out.ensureSize (16384);
            for (int burst = 1; !stop.load(); ++burst)
            {
                for (int b = 0; b < 3; ++b)
                {
                    AudioThreadGuard guard;
                    std::fill (l.begin(), l.end(), 0.0f);
                    std::fill (r.begin(), r.end(), 0.0f);
                    out.clear();
                    engine.process (l.data(), r.data(), 0, blockSize, out, {});
                }
                while (steps.load() < 5 * burst && !stop.load())
                    std::this_thread::yield();
            }
        });

    for (int step = 0; step < 300; ++step)
    {
        push (EngineCommand::noteOn, step % 4);
        pads.setPadSample ((step + 2) % 4, fresh (2000 + step, 300.0), 0, 0);
        engine.releaseUnusedAssets();
        steps.store (step + 1);
    }
    stop.store (true);
    audio.join();

    for (int p = 0; p < 4; ++p)
        pads.clearPad (p);
    push (EngineCommand::panic);
    for (int b = 0; b < 4; ++b)
    {
        guardedBlock();
        engine.releaseUnusedAssets();
    }
    EXPECT_EQ (engine.numKeptAssets(), 0);
    EXPECT_EQ (destroyed.load(), created);
}

} // namespace
} // namespace tsr::test::engine
