// A shared project whose host parameters hold "nan" or "inf": a NaN master volume silences
// the instrument, a NaN humanise value stops the sequencer, and either would be saved again.
// After a restore every such value is its parameter's default; and whatever value a host
// puts into a parameter, processBlock hands the engine finite numbers only.

#include "EditFixture.h"

#include "support/AudioThreadGuard.h"

#include <array>
#include <cmath>
#include <thread>

namespace tsr::test
{
namespace
{

struct NonFiniteCase
{
    const char* id;
    const char* saved;
};

// Every host parameter with a value that is no finite number, in the forms a text can hold.
constexpr std::array<NonFiniteCase, 14> nonFiniteCases{{
    {"master_volume", "nan"},
    {"global_poly", "nan"},
    {"clip_guard", "-nan"},
    {"seq_swing", "inf"},
    {"seq_human_time", "nan"},
    {"seq_human_vel", "-inf"},
    {"macro_1", "nan"},
    {"macro_2", "inf"},
    {"macro_3", "-inf"},
    {"macro_4", "NaN"},
    {"macro_5", "Infinity"},
    {"macro_6", "1e999"},
    {"macro_7", "-1e999"},
    {"macro_8", "nan"},
}};

class NonFiniteHostValues : public EditFixture
{
protected:
    // The state block of a project whose host parameters are all the table's values.
    static juce::MemoryBlock blockWithNonFiniteValues()
    {
        juce::XmlElement root ("TSRTessara");
        root.setAttribute ("formatVersion", 3);
        auto* params = root.createNewChildElement ("APVTS")->createNewChildElement ("Params");
        for (const auto& c : nonFiniteCases)
        {
            auto* p = params->createNewChildElement ("PARAM");
            p->setAttribute ("id", c.id);
            p->setAttribute ("value", c.saved);
        }
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    // Every host parameter at its default, and the state saved again holding finite values.
    void expectDefaultsEverywhere()
    {
        auto& state = processor->getParamState();
        for (const auto& c : nonFiniteCases)
        {
            auto* p = state.getParameter (c.id);
            EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1e-6f) << c.id << " = " << c.saved;
            EXPECT_TRUE (std::isfinite (state.getRawParameterValue (c.id)->load())) << c.id;
        }

        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
        ASSERT_NE (xml, nullptr);
        const auto* params = xml->getChildByName ("APVTS")->getChildByName ("Params");
        ASSERT_NE (params, nullptr);
        int seen = 0;
        for (const auto* p : params->getChildIterator())
        {
            const auto text = p->getStringAttribute ("value");
            EXPECT_TRUE (std::isfinite (text.getDoubleValue()))
                << p->getStringAttribute ("id") << " saved as " << text;
            EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
            ++seen;
        }
        EXPECT_EQ (seen, (int)nonFiniteCases.size());
    }

    // Moves every parameter away from its default first, so a default is seen to come back.
    void moveEveryParameter()
    {
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.2f : 0.8f);
    }
};

TEST_F (NonFiniteHostValues, ARestoreOnTheMessageThreadGivesDefaults)
{
    moveEveryParameter();
    const auto block = blockWithNonFiniteValues();
    processor->setStateInformation (block.getData(), (int)block.getSize());
    expectDefaultsEverywhere();
}

TEST_F (NonFiniteHostValues, ARestoreOnAHostThreadGivesDefaults)
{
    moveEveryParameter();
    const auto block = blockWithNonFiniteValues();
    std::thread host ([&] { processor->setStateInformation (block.getData(), (int)block.getSize()); });
    host.join();
    expectDefaultsEverywhere();
    ASSERT_TRUE (runPostedMessages());
    expectDefaultsEverywhere();
}

// A host that sets a parameter to NaN itself: the engine still gets a finite gain and finite
// sequencer values (the defaults), from a block that takes no lock and allocates nothing.
TEST_F (NonFiniteHostValues, ProcessBlockPassesOnlyFiniteValues)
{
    processor->prepareToPlay (48000.0, 64);
    for (const char* id : {"master_volume", "seq_swing", "seq_human_time", "seq_human_vel"})
        processor->getParamState().getParameter (id)->setValueNotifyingHost (
            std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (std::isnan (processor->getParamState().getRawParameterValue ("master_volume")->load()))
        << "the framework keeps a NaN a host sets";

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    runOnAudioThread ([&] { processor->processBlock (buffer, midi); });

    EXPECT_EQ (processor->samplerEngine.masterGain.load(), 1.0f) << "0 dB, the default";
    EXPECT_EQ (processor->sequencerModel.swing.load(), 50.0f);
    EXPECT_EQ (processor->sequencerModel.humaniseTime.load(), 0.0f);
    EXPECT_EQ (processor->sequencerModel.humaniseVelocity.load(), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

} // namespace
} // namespace tsr::test
