#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ovrix::setup
{

/** What to install where. */
struct InstallOptions
{
    juce::String appDir;  // program folder, full path
    juce::String vst3Dir; // the folder that holds the bundle folder "ovrix Tessara.vst3"
    bool standalone = true;
    bool startMenu = true;
    bool desktop = false; // only together with standalone
};

/** An installation found on this machine: folders from the registry, flags and file lists
    from its install.xml. */
struct InstallState
{
    bool installed = false;
    juce::String version;
    juce::String appDir;
    juce::String vst3Dir;
    bool standalone = true;
    bool startMenu = true;
    bool desktop = false;
    juce::StringArray appFiles;  // relative to appDir, forward slashes, manifest order
    juce::StringArray vst3Files; // relative to vst3Dir

    /** The folders and choices this installation was made with. */
    InstallOptions options() const { return { appDir, vst3Dir, standalone, startMenu, desktop }; }
};

/** Progress of one operation: a fraction from 0 to 1 and a status text, called on the thread
    that runs the operation. May be empty. */
using ProgressCallback = std::function<void (float fraction, const juce::String& status)>;

} // namespace ovrix::setup
