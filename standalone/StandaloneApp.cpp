#include "FaceProbe.h"
#include "platform/PlatformPaths.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace tsr
{

/** The standalone program: one window with the instrument, its audio and MIDI devices and the
    "Options" button, and the settings file "ovrix Tessara.settings" in the user-data folder. */
class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.millisecondsBeforeSaving = 3000;

        // Without a user-data folder the settings live for this run only: never beside
        // whatever the current directory happens to be.
        const auto folder = platform::userAppDataFolder();
        if (folder != juce::File())
            settings = std::make_unique<juce::PropertiesFile> (
                folder.getChildFile ("ovrix Tessara").getChildFile ("ovrix Tessara.settings"), options);
        else
            settings = std::make_unique<juce::PropertiesFile> (juce::File(), options);

        // A test of the real window asks through the probe; it is in force before the editor
        // starts its tick and stays until the window has gone.
        probe = FaceProbe::fromEnvironment (
            [this]() -> juce::AudioProcessorEditor*
            {
                if (window == nullptr || window->pluginHolder == nullptr || window->pluginHolder->processor == nullptr)
                    return nullptr;
                return window->pluginHolder->processor->getActiveEditor();
            });
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            settings.get(), false);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        probe = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        quit();
    }

private:
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<FaceProbe> probe;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace tsr

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new tsr::StandaloneApp();
}
