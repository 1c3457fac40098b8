#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** "New project" as one undo step: empties the project but keeps the MIDI map and the editor
    settings (and, unless full, the slice settings and the sample banks); its undo brings the
    project back as it was, sample banks included. */
class ProjectResetAction : public juce::UndoableAction
{
public:
    ProjectResetAction (TSRProcessor& processor, juce::ValueTree snapshot, bool full);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

private:
    TSRProcessor& processor;
    juce::ValueTree snapshot;
    bool full;
};

} // namespace tsr
