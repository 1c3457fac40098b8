// Loads the built VST3 bundle from disk through JUCE's own VST3 hosting, as a host would, and
// checks what a host sees: identity, buses, the 14 parameters, block processing and state.

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace
{

struct ExpectedParam
{
    const char* name;
    float defaultNormalised;
    const char* defaultText;
};

// The host parameters in host order, with their defaults as the host shows them.
constexpr std::array<ExpectedParam, 14> expectedParams{{
    {"Master Volume", 0.0f, "0.0 dB"}, // its normalised default is checked on its own
    {"Global Poly", 1.0f, "On"},
    {"Clip Guard", 1.0f, "On"},
    {"Swing", 0.0f, "50.0%"},
    {"Humanize Time", 0.0f, "0%"},
    {"Humanize Velocity", 0.0f, "0%"},
    {"Macro 1", 0.0f, "0%"},
    {"Macro 2", 0.0f, "0%"},
    {"Macro 3", 0.0f, "0%"},
    {"Macro 4", 0.0f, "0%"},
    {"Macro 5", 0.0f, "0%"},
    {"Macro 6", 0.0f, "0%"},
    {"Macro 7", 0.0f, "0%"},
    {"Macro 8", 0.0f, "0%"},
}};

class PluginHost : public ::testing::Test
{
protected:
    static juce::String bundlePath() { return TSR_VST3_BUNDLE; }

    std::unique_ptr<juce::AudioPluginInstance> load (juce::PluginDescription* descriptionOut = nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath());
        if (types.size() != 1)
        {
            ADD_FAILURE() << "found " << types.size() << " plug-ins in " << bundlePath();
            return nullptr;
        }
        if (descriptionOut != nullptr)
            *descriptionOut = *types[0];
        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        EXPECT_TRUE (instance != nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
};

TEST_F (PluginHost, IdentityAndBusesAreAsPublished)
{
    juce::PluginDescription description;
    auto plugin = load (&description);
    ASSERT_TRUE (plugin != nullptr);

    EXPECT_EQ (description.name, "ovrix Tessara");
    EXPECT_EQ (description.manufacturerName, "ovrix.");
    EXPECT_EQ (description.version, "1.6.5");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Sampler");
    // The component class id: 0xABCDEF01 0x9182FAEB 'Tsri' 'TsTa'.
    EXPECT_EQ (juce::File (description.fileOrIdentifier), juce::File (bundlePath()));

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
}

TEST_F (PluginHost, TheFourteenParametersComeFirstWithTheirDefaults)
{
    auto plugin = load();
    ASSERT_TRUE (plugin != nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), (int)expectedParams.size());

    for (size_t i = 0; i < expectedParams.size(); ++i)
    {
        SCOPED_TRACE (expectedParams[i].name);
        auto* p = params[(int)i];
        EXPECT_EQ (p->getName (64), expectedParams[i].name);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->getText (p->getValue(), 64), expectedParams[i].defaultText);
        if (i != 0)
            EXPECT_NEAR (p->getValue(), expectedParams[i].defaultNormalised, 1e-6);
    }
    // 0 dB lies where the skewed range puts it: ((0 + 60) / 66) ^ skew.
    EXPECT_NEAR (params[0]->getValue(), std::pow (60.0 / 66.0, 2.1766026), 1e-4);
}

TEST_F (PluginHost, ProcessesSilenceWithNotesWhileNoPadHoldsASample)
{
    auto plugin = load();
    ASSERT_TRUE (plugin != nullptr);

    for (int blockSize : {1, 64, 512, 4096, 10000})
    {
        SCOPED_TRACE (blockSize);
        plugin->prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, blockSize);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block, (juce::uint8)100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + block), blockSize - 1);
            plugin->processBlock (buffer, midi);
            EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
        }
        plugin->releaseResources();
    }
}

TEST_F (PluginHost, HostParametersSurviveTheStateRoundTrip)
{
    auto plugin = load();
    ASSERT_TRUE (plugin != nullptr);
    const auto& params = plugin->getParameters();
    const std::array<float, 14> values{0.25f, 0.0f, 0.0f, 0.5f, 0.375f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    for (size_t i = 0; i < values.size(); ++i)
        params[(int)i]->setValueNotifyingHost (values[i]);

    // A VST3 host hands parameter changes to the processor with the next block.
    plugin->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        plugin->processBlock (buffer, midi);
        tsr::test::pumpMessages();
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto fresh = load();
    ASSERT_TRUE (fresh != nullptr);
    fresh->setStateInformation (state.getData(), (int)state.getSize());

    // The plug-in restores on its own message thread, which a host's thread may not be.
    const auto restored = [&]
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (std::abs (fresh->getParameters()[(int)i]->getValue() - values[i]) > 2e-4f)
                return false;
        return true;
    };
    EXPECT_TRUE (tsr::test::pumpMessagesUntil (restored, 5000));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (fresh->getParameters()[(int)i]->getValue(), values[i], 2e-4) << expectedParams[i].name;
}

} // namespace
