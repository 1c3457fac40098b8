#pragma once

#include "Engine.h"

#include <array>

namespace ovrix::setup
{

/** The unit of a move: the listed relative paths go from one folder to another. */
struct FolderMove
{
    juce::String source;
    juce::String destination;
    juce::StringArray files;
};

/** One run of Engine::move: everything is copied before anything is deleted, and the records
    name the new folders before the old files go, so at every moment they describe files
    that exist. */
class InstallMove
{
public:
    InstallMove (Engine& engine, const InstallState& state, const InstallOptions& options,
                 const ProgressCallback& progress);

    /** The empty text on success, else the sentence for the user. */
    juce::String run();

private:
    juce::StringArray safePaths (const juce::StringArray& paths, const juce::String& insideFolder);
    juce::String copyFolder (const FolderMove& move);
    void deleteFolder (const FolderMove& move);
    juce::int64 installedSize (const InstallOptions& moved) const;

    Engine& engine;
    const InstallState& state;
    const InstallOptions& options;
    const ProgressCallback& progress;

    juce::StringArray appFiles, vst3Files;
    int total = 1, counter = 0;
};

} // namespace ovrix::setup
