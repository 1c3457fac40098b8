#pragma once

#include "StepSides.h"
#include "UndoHistory.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tsr
{

class TSRProcessor;

/** The parts of the project tree (its children, by type) a "New project" step writes. */
struct ProjectParts
{
    juce::StringArray types;
};

void copyFields (juce::ValueTree& to, const juce::ValueTree& from, const ProjectParts& parts);

/** "New project" as one undo step: empties the project but keeps the MIDI map and the editor
    settings (and, unless full, the slice settings and the sample banks). Its undo brings back
    the parts it emptied, sample banks included when it emptied them, and leaves the kept ones
    as they are now; undo and redo each keep what they replaced for the other way (StepSides),
    so a MIDI binding learned after the reset survives both. The file paths its projects name
    are known to the history (UndoHistory). */
class ProjectResetAction : public SidedAction
{
public:
    ProjectResetAction (TSRProcessor& processor, juce::ValueTree snapshot, bool full);

    int getSizeInUnits() override { return 1; }

private:
    void reset();
    void put (bool afterSide) override;

    TSRProcessor& processor;
    bool full;
    bool hasRun = false;
    StepSides<juce::ValueTree, ProjectParts> sides;
    UndoHistory::StepPaths paths;
};

} // namespace tsr
