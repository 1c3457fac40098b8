#include "EngineTestSupport.h"

namespace tsr::test::engine
{
namespace
{

// Ten seconds of a session, block by block: UI and keyboard notes, MIDI notes and
// controllers, binding actions, play-mode switches, auditions and playhead queries, a host
// that starts and stops, pads gaining chains with effects on (some through their sample's
// pool slot), pads replaced and cleared while they sound, note repeat, the metronome, a
// count-in, the pattern playing on the internal transport, master gain moves and a panic. Between blocks the test is the message thread; every block
// runs under the audio-thread guard, which ends the run at the first allocation, free or
// lock inside one.
class ScriptedRun : public EngineFixture
{
protected:
    static constexpr int numBlocks = (int)(10.0 * engineRate / blockSize) + 1;

    ScriptedRun()
    {
        for (int p = 0; p < 16; ++p)
        {
            load (p, sineAsset (12000 + 1000 * p, 110.0 * (1 + p % 5), &destroyed));
            setParam (p, "voicemode", (float)(p % 3));
            setParam (p, "choke", p % 4 == 0 ? 1.0f : 0.0f);
            setParam (p, "playmode", (float)(p % 2));
        }
        engine.hostParamCallback = [this] (int, float, bool, float) { ++hostParamCalls; };

        using M = MidiMapping;
        const auto bind = [&] (int cc, M::Mode mode, M::Target target) {
            mapping.addBinding ({M::Source::controlChange, -1, cc, mode, target});
        };
        bind (74, M::Mode::relative, {M::TargetKind::padParam, paramIndexForId ("pan"), -1});
        bind (75, M::Mode::absolute, {M::TargetKind::hostParam, 0, -1});
        bind (76, M::Mode::absolute, {M::TargetKind::action, (int)M::Action::selectNextPad, 0});
        auto& pattern = sequencer.getPattern (0);
        for (int step = 0; step < 16; ++step)
            pattern.addEvent (step % 5, {step * 240, 200, 60 + 4 * step, false});

        // Pads 2 and 7 play through pool slot 1, with a delay and a compressor there.
        slotSample = sineAsset (30000, 260.0, &destroyed);
        slotSample->bankSlot.store (1);
        pads.setParam (PadTable::firstSlotRow + 1, paramIndexForId ("dly_on"), 1.0f);
        pads.setParam (PadTable::firstSlotRow + 1, paramIndexForId ("cmp_on"), 1.0f);
    }

    void messageThreadStep (int b)
    {
        if (b % 4 == 0)
            push (EngineCommand::noteOn, (b / 4) % 16, 0.3f + 0.05f * (float)(b % 13), b % 8 == 0 ? 1 : 0);
        if (b % 4 == 2)
            push (EngineCommand::noteOff, ((b - 2) / 4) % 16, 0.0f, (b - 2) % 8 == 0 ? 1 : 0);

        // Chains for one more pad every 50 blocks, with two effects on.
        if (b % 50 == 10 && b / 50 < 16)
        {
            const int pad = b / 50;
            setParam (pad, (pad % 2) != 0 ? "dly_on" : "rev_on", 1.0f);
            setParam (pad, "flt_on", 1.0f);
            EXPECT_TRUE (engine.ensurePadChains (pad).isEmpty());
        }

        // Replace one pad's sample and clear another while they play.
        if (b % 100 == 60)
        {
            const int pad = (b / 100) % 16;
            pads.setPadSample (pad, sineAsset (20000, 220.0, &destroyed), 0, 0);
            engine.ensurePadChains (pad);
            pads.clearPad ((pad + 5) % 16);
            ++replaced;
        }
        if (b % 100 == 61)
        {
            const int pad = ((b / 100) % 16 + 5) % 16;
            load (pad, sineAsset (15000, 330.0, &destroyed));
        }

        if (b % 200 == 30)
        {
            auto audition = sineAsset (30000, 550.0, &destroyed);
            EngineCommand c;
            c.kind = EngineCommand::auditionStart;
            c.asset = audition.get();
            c.end = 30000;
            engine.pushCommand (c);
        }
        if (b % 20 == 5)
            push (EngineCommand::playheadQuery, b);

        if (b == 20)
            for (int p : {2, 7})
            {
                pads.setPadSample (p, slotSample, 0, 0);
                engine.ensurePadChains (p);
            }
        engine.noteRepeat.store (b >= 100 && b < 300);
        engine.noteRepeatDiv.store ((b / 20) % SamplerEngine::numNoteRepeatDivisions);
        engine.metronome.store (b >= 150 && b < 650);
        engine.masterGain.store (b % 64 < 32 ? 1.0f : 0.7f);
        if (b == 160)
        {
            EngineCommand c;
            c.kind = EngineCommand::countInAudition;
            c.asset = slotSample.get();
            c.end = 20000;
            c.bpm = 240.0;
            c.count = 2;
            engine.pushCommand (c);
        }
        if (b == 810)
            push (EngineCommand::sequencerPlay);
        if (b == 900)
            push (EngineCommand::sequencerStop);
        PlayheadReply reply;
        while (engine.popReply (reply))
            ++replies;

        engine.instrument.store (b >= 300 && b < 400);
        engine.sixteenLevels.store (b >= 500 && b < 560);
        engine.variationTarget.store ((b / 97) % 5);
        engine.variationAmount.store (0.3f);
        engine.midiOut.store (b % 2 == 0);
        if (b == 700)
            push (EngineCommand::panic);
        if (b % 10 == 0)
            engine.releaseUnusedAssets();
    }

    void audioThreadInput (int b)
    {
        auto& in = engine.midiInput();
        in.clear();
        if (b % 3 == 0)
            in.addEvent (
                juce::MidiMessage::noteOn (1 + b % 2, 36 + (b / 3) % 20, (juce::uint8) (40 + b % 80)),
                (b * 37) % blockSize);
        if (b % 3 == 1)
            in.addEvent (juce::MidiMessage::noteOff (1 + (b - 1) % 2, 36 + ((b - 1) / 3) % 20),
                         (b * 11) % blockSize);
        if (b % 7 == 0)
            for (int cc = 74; cc <= 76; ++cc)
                in.addEvent (juce::MidiMessage::controllerEvent (1, cc, b % 128), 100 + cc);
        if (b % 89 == 0)
            in.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 200);
    }

    std::atomic<int> destroyed{0};
    SampleAsset::Ptr slotSample;
    int hostParamCalls = 0;
    int replaced = 0;
    int replies = 0;
};

TEST_F (ScriptedRun, TenSecondsWithoutAllocationFreeOrLockOnTheAudioThread)
{
    midiOut.ensureSize (32768);
    const int pan = paramIndexForId ("pan");
    const int loopMode = paramIndexForId ("loopmode");
    float loudest = 0.0f;
    int mostVoices = 0;
    bool finite = true;

    for (int b = 0; b < numBlocks; ++b)
    {
        messageThreadStep (b);

        HostTransport transport;
        transport.hasInfo = b >= 400 && b < 800;
        transport.isPlaying = transport.hasInfo && b < 700;
        transport.bpm = 96.0;
        transport.ppqPosition = (b - 400) * blockSize * 96.0 / 60.0 / engineRate;

        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        midiOut.clear();
        runOnAudioThread (
            [&]
            {
                audioThreadInput (b);
                engine.process (left.data(), right.data(), 0, blockSize, midiOut, transport);
                // Bindings reach the sink from inside a block.
                engine.setPadParam (-1, pan, 0.0f, true, b % 2 == 0 ? 0.00625f : -0.00625f);
                engine.setPadParam (b % 16, loopMode, -1.0f, false, 0.0f);
                engine.setHostParam (b % 14, (float)(b % 128) / 127.0f, false, 0.0f);
                engine.triggerAction (b % 2 == 0 ? 10 : 11, 0, b % 5 == 0);
                if (b % 250 == 0)
                    engine.triggerAction ((int)MidiMapping::Action::noteRepeat, 0, true);
            });

        for (int i = 0; i < blockSize; ++i)
        {
            finite = finite && std::isfinite (left[(size_t)i]) && std::isfinite (right[(size_t)i]);
            loudest = std::max ({loudest, std::abs (left[(size_t)i]), std::abs (right[(size_t)i])});
        }
        mostVoices = std::max (mostVoices, (int)engine.activeVoices.load());
    }

    EXPECT_TRUE (finite);
    EXPECT_GT (loudest, 0.05f);
    EXPECT_GT (mostVoices, 4);
    EXPECT_EQ (engine.numChains(), 32);
    EXPECT_GT (replaced, 5);
    EXPECT_GT (replies, 20);
    EXPECT_GT (hostParamCalls, 900);
    EXPECT_GT (destroyed.load(), 0) << "replaced samples were freed, between blocks";

    // Once everything has stopped and the pads are cleared, every sample goes.
    for (int p = 0; p < 16; ++p)
        pads.clearPad (p);
    slotSample = nullptr;
    push (EngineCommand::panic);
    for (int b = 0; b < 8; ++b)
    {
        guardedBlock();
        engine.releaseUnusedAssets();
    }
    EXPECT_EQ (engine.numKeptAssets(), 0);
}

} // namespace
} // namespace tsr::test::engine
