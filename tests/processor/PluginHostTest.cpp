// Loads the built VST3 bundle from disk through JUCE's own VST3 hosting, as a host would, and
// checks what a host sees: identity, buses, the 14 parameters, block processing and state.

#include "sample/AudioFileFixtures.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <numbers>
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
        {
            EXPECT_NEAR (p->getValue(), expectedParams[i].defaultNormalised, 1e-6);
        }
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

    // Without an editor open the plug-in runs its own message thread, and a state set from
    // the host's thread is restored there, after setStateInformation has returned; the
    // restored values then reach the host through the edit controller. That thread gets its
    // turn whenever the machine gives it one, so the bound is only a deadline.
    const auto restored = [&]
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (std::abs (fresh->getParameters()[(int)i]->getValue() - values[i]) > 2e-4f)
                return false;
        return true;
    };
    EXPECT_TRUE (tsr::test::pumpMessagesUntil (restored, 60000));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR (fresh->getParameters()[(int)i]->getValue(), values[i], 2e-4) << expectedParams[i].name;
}

// A host sets a state whose pad A01 holds a sample file; once the plug-in has loaded it,
// a note plays the sample: a 440 Hz tone in both channels.
TEST_F (PluginHost, AStateWithASampleFilePlaysIt)
{
    tsr::test::TempFolder folder;
    const auto tone = folder.file ("tone.wav");
    tsr::test::AudioFileFixtures::write (tone, tsr::test::AudioFileFixtures::tones (1, 96000, 48000.0), 48000.0);

    juce::XmlElement root ("TSRTessara");
    root.setAttribute ("formatVersion", 3);
    auto* pad = root.createNewChildElement ("Pads")->createNewChildElement ("Pad");
    pad->setAttribute ("g", 0);
    pad->setAttribute ("file", tone.getFullPathName());
    juce::MemoryBlock pluginState;
    juce::AudioProcessor::copyXmlToBinary (root, pluginState);
    // JUCE's VST3 host keeps a plug-in's state as the component's bytes in base64 inside its
    // own element; that is what a host hands back to setStateInformation.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (hostState, state);

    auto plugin = load();
    ASSERT_TRUE (plugin != nullptr);
    plugin->setStateInformation (state.getData(), (int)state.getSize());
    plugin->prepareToPlay (48000.0, 512);

    // Until the file is in, a note plays nothing; try one every 20 ms for up to 20 s.
    juce::AudioBuffer<float> buffer (2, 512);
    bool sounding = false;
    for (int attempt = 0; attempt < 1000 && ! sounding; ++attempt)
    {
        tsr::test::pumpMessages (20);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)127), 0);
        buffer.clear();
        plugin->processBlock (buffer, midi);
        sounding = buffer.getMagnitude (0, 512) > 0.01f;
    }
    ASSERT_TRUE (sounding) << "the sample never played";

    // Half a second of the voice, then its pitch from the zero crossings of each channel.
    std::array<std::vector<float>, 2> out;
    for (int block = 0; block < 47; ++block)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out[(size_t)c].insert (out[(size_t)c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
    }
    for (const auto& channel : out)
    {
        float peak = 0.0f;
        int crossings = 0;
        for (size_t i = 1; i < channel.size(); ++i)
        {
            peak = std::max (peak, std::abs (channel[i]));
            crossings += (channel[i - 1] < 0.0f) != (channel[i] < 0.0f) ? 1 : 0;
        }
        EXPECT_GT (peak, 0.05f);
        const double hz = crossings / 2.0 / (channel.size() / 48000.0);
        EXPECT_NEAR (hz, 440.0, 5.0);
    }
    plugin->releaseResources();
}

} // namespace
