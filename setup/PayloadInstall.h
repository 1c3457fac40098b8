#pragma once

#include "Engine.h"
#include "system/FolderGuard.h"

namespace ovrix::setup
{

/** One run of Engine::install: payload files into the two folders, the setup copy, clean-up
    of what the previous installation had and this one has not, then the records. */
class PayloadInstall
{
public:
    PayloadInstall (Engine& engine, const Payload& payload, const juce::File& setupProgram,
                    const InstallOptions& options, const InstallState& state, const ProgressCallback& progress);

    /** The empty text on success, else the sentence for the user. */
    juce::String run();

private:
    struct Taken
    {
        bool vst3 = false;
        juce::String relative;
    };

    std::optional<Taken> take (const juce::String& entryName) const;
    bool namesAreSafe (const juce::ZipFile& zip) const;
    juce::String refuseLinks (const juce::ZipFile& zip) const;
    juce::String placeEntries (juce::ZipFile& zip);
    juce::String placeEntry (juce::ZipFile& zip, int index, const juce::String& root, const juce::File& target);
    FolderGuard::Root rootKind (const juce::String& root) const;
    bool isUnchanged (juce::ZipFile& zip, int index, const juce::File& target) const;
    juce::String copySetup();
    void removeStaleFiles (const juce::StringArray& oldFiles, const juce::StringArray& newFiles,
                           const juce::String& folder, const juce::File& stopFolder);
    void removeOldBundles();

    Engine& engine;
    const Payload& payload;
    const juce::File setupProgram;
    const InstallOptions& options;
    const InstallState& state;
    const ProgressCallback& progress;

    juce::StringArray appFiles, vst3Files;
    int filesWritten = 0, filesUnchanged = 0;
    juce::int64 totalBytes = 0, setupSize = 0;
};

} // namespace ovrix::setup
