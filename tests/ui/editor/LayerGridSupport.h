#pragma once

#include "ui/editor/TSREditor.h"
#include "ui/editors/SeqPanel.h"

namespace tsr::test
{

/** The editor's note grid shown in the sequencer layer, caught up with the model as its
    refresh would. */
inline ui::NoteGrid& showLayerGrid (TSREditor& editor)
{
    editor.showSeqEditor (true);
    auto& grid = editor.getSeqPanel().getGrid();
    grid.refresh();
    return grid;
}

/** A point just inside a note that starts at `beat` on the grid's top lane. */
inline juce::Point<float> topLanePoint (const ui::NoteGrid& grid, double beat)
{
    return {grid.beatToX (beat) + 3.0f, grid.noteArea().getY() + 0.5f * grid.laneHeight()};
}

} // namespace tsr::test
