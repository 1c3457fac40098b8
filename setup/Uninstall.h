#pragma once

#include "Engine.h"

namespace ovrix::setup
{

/** One run of Engine::uninstall: every listed file, then install.xml, the emptied folders,
    the shortcuts and the registry entries, and the user data when asked. Every deletion is
    attempted; the ones that fail are reported with the paths that remain, and the records
    then keep describing those files so that a later uninstall can finish the work. */
class Uninstall
{
public:
    Uninstall (Engine& engine, const juce::File& setupProgram, const InstallState& state, bool withUserData,
               const ProgressCallback& progress);

    /** The empty text on success, else the sentence for the user. */
    juce::String run();

private:
    void removeFiles (const juce::StringArray& paths, const juce::String& folder, const juce::File& stopFolder,
                      juce::StringArray& kept);
    void removeUserData();

    Engine& engine;
    const juce::File setupProgram;
    const InstallState& state;
    const bool withUserData;
    const ProgressCallback& progress;

    int total = 1, counter = 0;
    juce::StringArray remaining;
};

} // namespace ovrix::setup
