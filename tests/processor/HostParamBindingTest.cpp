// A MIDI controller bound to a host parameter moves what that parameter drives in the very
// block the controller arrives in, on the audio thread; the host hears of the move later, from
// the message thread. An offline bounce runs block after block without the message thread
// getting a turn, so nothing the binding does may wait for it.

#include "processor/TSRProcessor.h"
#include "support/AudioThreadGuard.h"
#include "support/MessagePump.h"

#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace host_param_binding_test
{

using tsr::TSRProcessor;

constexpr int blockSize = 256;
const int volume = tsr::paramIndexForId ("volume");
const int pan = tsr::paramIndexForId ("pan");

struct BindingCase
{
    const char* what;
    int param;   // host parameter index
    int ccValue; // absolute: value / 127 of the parameter's travel
    float normalised;
    std::function<bool (TSRProcessor&)> applied;
};

// Macro 1 drives pad A04's volume, macro 8 pad A06's pan.
const std::array<BindingCase, 8> bindingCases{{
    {"master volume to -INF", 0, 0, 0.0f,
     [] (TSRProcessor& p) { return p.samplerEngine.masterGain.load() == 0.0f; }},
    {"global poly off", 1, 0, 0.0f, [] (TSRProcessor& p) { return !p.samplerEngine.globalPoly.load(); }},
    {"clip guard off", 2, 0, 0.0f, [] (TSRProcessor& p) { return !p.samplerEngine.clipGuard.load(); }},
    {"swing to 75%", 3, 127, 1.0f, [] (TSRProcessor& p) { return p.sequencerModel.swing.load() == 75.0f; }},
    {"humanise time to 100%", 4, 127, 1.0f,
     [] (TSRProcessor& p) { return p.sequencerModel.humaniseTime.load() == 1.0f; }},
    {"humanise velocity to 100%", 5, 127, 1.0f,
     [] (TSRProcessor& p) { return p.sequencerModel.humaniseVelocity.load() == 1.0f; }},
    {"macro 1 to the top", 6, 127, 1.0f,
     [] (TSRProcessor& p) { return p.padTable.param (3, volume) == tsr::padParamTable[(size_t)volume].max; }},
    {"macro 8 to the bottom", 13, 0, 0.0f,
     [] (TSRProcessor& p) { return p.padTable.param (5, pan) == tsr::padParamTable[(size_t)pan].min; }},
}};

TEST (HostParamBinding, ActsInTheBlockOfItsControllerAndReachesTheHostLater)
{
    for (const auto& c : bindingCases)
    {
        SCOPED_TRACE (c.what);
        TSRProcessor processor;
        processor.setMacroTarget (0, 3, volume);
        processor.setMacroTarget (7, 5, pan);
        processor.midiMapping.addBinding ({tsr::MidiMapping::Source::controlChange,
                                           -1,
                                           20,
                                           tsr::MidiMapping::Mode::absolute,
                                           {tsr::MidiMapping::TargetKind::hostParam, c.param, -1}});
        processor.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);
        ASSERT_FALSE (c.applied (processor)) << "the case must move something";
        auto* param = processor.getParameters()[c.param];
        const float hostValueBefore = param->getValue();

        // The controller, then blocks back to back: the message thread gets no turn.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, c.ccValue), 17);
        for (int b = 0; b < 4; ++b)
        {
            tsr::test::runOnAudioThread ([&] { processor.processBlock (audio, midi); });
            EXPECT_TRUE (c.applied (processor)) << "block " << b;
        }
        EXPECT_EQ (param->getValue(), hostValueBefore) << "the host hears of it from the message thread";

        EXPECT_TRUE (tsr::test::pumpMessagesUntil ([&] { return param->getValue() == c.normalised; }, 5000));
        processor.processBlock (audio, midi);
        EXPECT_TRUE (c.applied (processor)) << "and the host's value agrees";
    }
}

} // namespace host_param_binding_test
