// The processor's host parameters, macros and framework answers, driven directly.

#include "processor/TSRProcessor.h"
#include "support/AudioThreadGuard.h"
#include "support/MessagePump.h"

#include "engine/model/PadParamRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{

using tsr::TSRProcessor;

// One row of the text check. The value goes through convertTo0to1 and the result through getText,
// so a row tests the parameter's range and its text function together.
struct TextCase
{
    int param;
    float value; // in the parameter's own units
    const char* text;
};

// The master volume reads as -INF at -59.9 and as a number at -59.8, so the switch lies between
// those two. Parameter 3 holds percent already and keeps one decimal, while 4 and 6 hold fractions
// and show whole percent: 0.375 is 37.5%, rounded to 38%.
constexpr std::array<TextCase, 10> textCases{{
    {0, -60.0f, "-INF dB"},
    {0, -59.9f, "-INF dB"},
    {0, -59.8f, "-59.8 dB"},
    {0, 0.0f, "0.0 dB"},
    {0, -12.5f, "-12.5 dB"},
    {0, 6.0f, "6.0 dB"},
    {3, 50.0f, "50.0%"},
    {3, 62.5f, "62.5%"},
    {4, 0.375f, "38%"},
    {6, 1.0f, "100%"},
}};

TEST (HostParameters, LayoutIdsNamesAndTexts)
{
    TSRProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 14);
    const char* ids[] = {"master_volume", "global_poly", "clip_guard", "seq_swing", "seq_human_time", "seq_human_vel",
                         "macro_1", "macro_2", "macro_3", "macro_4", "macro_5", "macro_6", "macro_7", "macro_8"};
    for (int i = 0; i < 14; ++i)
    {
        // The cast is needed because the ID and the range conversion belong to
        // RangedAudioParameter, not to the base type the list holds. The assert below ends the
        // test before a null pointer is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), ids[i]);
        EXPECT_EQ (tsr::hostParamId (i), ids[i]);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
    }
    // An index outside 0..13 is clamped to the nearest end: -3 gives the first ID, 99 the last.
    // macroParamId counts from 1, unlike setMacroTarget, which counts macros from 0.
    EXPECT_EQ (tsr::hostParamId (-3), "master_volume");
    EXPECT_EQ (tsr::hostParamId (99), "macro_8");
    EXPECT_EQ (tsr::macroParamId (8), "macro_8");

    // -12 dB sits at the middle of the master volume's travel.
    auto* master = dynamic_cast<juce::RangedAudioParameter*> (params[0]);
    EXPECT_NEAR (master->convertTo0to1 (-12.0f), 0.5f, 1e-4f);
    EXPECT_EQ (master->getLabel(), "dB");

    for (const auto& c : textCases)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[c.param]);
        // getText expects the normalised value, hence the conversion; 64 is the longest text
        // allowed.
        EXPECT_EQ (p->getText (p->convertTo0to1 (c.value), 64), c.text) << c.param << " at " << c.value;
    }
}

TEST (HostParameters, FrameworkAnswers)
{
    TSRProcessor processor;
    EXPECT_EQ (processor.getName(), "ovrix Tessara");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (3), "Default");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi() && processor.producesMidi() && processor.hasEditor());
    EXPECT_FALSE (processor.supportsMPE() || processor.isMidiEffect());

    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_TRUE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::mono())));
    // The output here is one accepted above, so it is the input bus alone that causes the refusal.
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::disabled())));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout (Set::disabled(), Set::create5point1())));

    const auto ui = processor.getUiState();
    // The count is exact, so a property added to the defaults must be added here too.
    EXPECT_EQ (ui.getNumProperties(), 5);
    EXPECT_EQ (ui["theme"].toString(), "color");
    EXPECT_TRUE ((bool)ui["keyboard"]);
    EXPECT_EQ ((int)ui["panel"], 0);
    EXPECT_EQ ((int)ui["exportRate"], 0);
    EXPECT_EQ ((int)ui["exportBits"], 24);
}

// In relative rows the delta decides and value is only a filler 0: 0.98 + 0.05 = 1.03 is held at
// 1, and 0.1 - 0.2 = -0.1 at 0. In the other rows delta is the filler.
struct CallbackCase
{
    int param;
    float start;
    float value;
    bool relative;
    float delta;
    float expected;
};

// Toggles (negative or NaN value), relative steps clamped to 0..1, absolute values.
const std::array<CallbackCase, 6> callbackCases{{
    {1, 1.0f, -1.0f, false, 0.0f, 0.0f},
    {1, 0.0f, -1.0f, false, 0.0f, 1.0f},
    {2, 1.0f, std::nanf (""), false, 0.0f, 0.0f},
    {6, 0.98f, 0.0f, true, 0.05f, 1.0f},
    {7, 0.1f, 0.0f, true, -0.2f, 0.0f},
    {8, 0.0f, 0.4f, false, 0.0f, 0.4f},
}};

TEST (HostParameters, BindingRequestsReachTheHostFromTheMessageThread)
{
    TSRProcessor processor;
    for (const auto& c : callbackCases)
    {
        auto* p = processor.getParameters()[c.param];
        // Each row sets its own start, because the processor is shared and parameter 1 appears
        // twice.
        p->setValueNotifyingHost (c.start);
        // The request is made under the audio-thread guard; the new value is then awaited while
        // messages are pumped on this thread.
        tsr::test::runOnAudioThread ([&] { processor.hostParamCallback (c.param, c.value, c.relative, c.delta); });
        EXPECT_TRUE (tsr::test::pumpMessagesUntil ([&] { return std::abs (p->getValue() - c.expected) < 1e-4f; }, 2000))
            << "param " << c.param << " got " << p->getValue();
    }

    // Three toggles before the message thread publishes: each counts (on, off, on, off).
    auto* poly = processor.getParameters()[1];
    poly->setValueNotifyingHost (1.0f);
    // Nothing is pumped between the calls, so the later toggles are requested before the earlier
    // ones can be published.
    for (int i = 0; i < 3; ++i)
        processor.hostParamCallback (1, -1.0f, false, 0.0f);
    tsr::test::pumpMessages (100);
    EXPECT_EQ (poly->getValue(), 0.0f);
}

TEST (Macros, AssignNameMapAndClear)
{
    TSRProcessor processor;
    int changes = 0;
    struct Counter : juce::ChangeListener
    {
        // A reference to the test's own count, which is declared first and so outlives the
        // listener.
        int& n;
        explicit Counter (int& c) : n (c) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++n; }
    } counter (changes);
    processor.addChangeListener (&counter);

    processor.setMacroTarget (8, 0, 0);
    processor.setMacroTarget (-1, 0, 0);
    // Any posted change call gets its turn here; without the pump, a count of 0 would prove
    // nothing.
    tsr::test::pumpMessages();
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (processor.macroTargetName (8), "unassigned");
    EXPECT_EQ (processor.macroTargetName (0), "unassigned");

    // Pad 0's volume: the macro jumps to the volume's normalised value.
    const float volume = processor.padTable.param (0, 0);
    processor.setMacroTarget (0, 0, 0);
    tsr::test::pumpMessages();
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (processor.macroTargetName (0), "A01 Pad Volume");
    // The macros follow six other parameters, so macro index m is host parameter 6 + m.
    auto* macro1 = processor.getParameters()[6];
    EXPECT_NEAR (macro1->getValue(), tsr::paramValueToNormalised (0, volume), 1e-6f);

    // Moving the macro to 1 sets the target to its maximum in the next block.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    macro1->setValueNotifyingHost (1.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.padTable.param (0, 0), tsr::padParamTable[0].max);

    // An unassigned macro changes nothing.
    const float pan = processor.padTable.param (0, 1);
    processor.getParameters()[7]->setValueNotifyingHost (0.77f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.padTable.param (0, 1), pan);

    // Clearing leaves the target where it was.
    processor.setMacroTarget (0, -1, -1);
    // Were the macro still attached, moving it to 0 would pull the volume down from its maximum in
    // the next block.
    macro1->setValueNotifyingHost (0.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.macroTargetName (0), "unassigned");
    EXPECT_EQ (processor.padTable.param (0, 0), tsr::padParamTable[0].max);
    // The counter is destroyed before the processor, which must not be left holding a pointer to
    // it.
    processor.removeChangeListener (&counter);
}

// Blocks of every size with a sample sounding, a note arriving and a macro moving: the
// voice, the pad's chains and the macro run under the audio-thread guard.
TEST (BlockProcessing, AllocatesNothingAndTakesNoLock)
{
    TSRProcessor processor;
    juce::AudioBuffer<float> tone (1, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float)std::sin (0.0575 * i));
    processor.padTable.setPadSample (0, new tsr::SampleAsset (tone, 48000.0, "tone", {}), 0, 0);
    processor.padTable.setParam (0, tsr::paramIndexForId ("flt_on"), 1.0f);
    // The chains are set up here, outside the guard, with the filter already switched on; an empty
    // string means no error.
    ASSERT_TRUE (processor.samplerEngine.ensurePadChains (0).isEmpty());
    processor.setMacroTarget (2, 5, 3);
    // Prepared for 10000 samples, the largest block in the loop.
    processor.prepareToPlay (48000.0, 10000);

    juce::AudioBuffer<float> buffer (2, 10000);
    juce::MidiBuffer midi;
    // Reserves room up front, so that events added to the buffer need not make it grow.
    midi.ensureSize (4096);
    for (int n : {0, 1, 64, 4096, 10000})
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), 0);
        // Gives each size its own macro position within 0..1: 0.1 for an empty block, 0.9 for
        // 10000 samples.
        const float macro = 0.1f + (float)n / 12500.0f;
        processor.getParameters()[8]->setValueNotifyingHost (macro);
        // The view refers to the first n samples of the big buffer without copying them, and is
        // built before the guarded call.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        tsr::test::runOnAudioThread ([&] { processor.processBlock (view, midi); });

        // This is checked for the empty block as well: a macro must reach its target even when
        // there is no audio to render.
        EXPECT_NEAR (processor.padTable.param (5, 3), tsr::paramNormalisedToValue (3, macro), 0.01f) << n;
        // The shorter blocks cannot be judged by level: one has no samples, and the tone begins at
        // sin(0) = 0. Within 64 samples it passes its first peak, near sample 27.
        if (n >= 64)
        {
            EXPECT_GT (view.getMagnitude (0, n), 0.01f) << n;
        }
    }
}

} // namespace
