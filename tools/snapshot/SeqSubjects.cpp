#include "SeqSubjects.h"

#include "EditorSubject.h"
#include "PageOnProcessor.h"
#include "ui/editor/TSREditor.h"
#include "ui/editors/SeqPanel.h"

namespace tsr::snapshot
{
namespace
{
/** Four bars of kick, snare and hats on named pads, a muted ghost note and a long crash. */
void drumPattern (TSRProcessor& p)
{
    {
        const juce::ScopedLock held (p.padTable.getLock());
        const char* names[] = {"Kick 808", "Snare Tight", "Hat Closed", "Hat Open", "", "Crash"};
        for (int i = 0; i < 6; ++i)
            p.padTable.pad (i).label = names[i];
    }
    auto& pattern = p.sequencerModel.getPattern (0);
    pattern.bars.store (4);
    for (int beat = 0; beat < 16; ++beat)
    {
        if (beat % 2 == 0)
            pattern.addEvent (0, {beat * 960, 240, 120, false});
        else
            pattern.addEvent (1, {beat * 960, 240, 100, false});
        pattern.addEvent (2, {beat * 960, 120, 70, false});
        pattern.addEvent (2, {beat * 960 + 480, 120, 50, false});
    }
    pattern.addEvent (3, {7 * 960 + 720, 240, 90, false});
    pattern.addEvent (1, {3 * 960 + 720, 240, 40, true});
    pattern.addEvent (5, {0, 1920, 110, false});
    pattern.addEvent (7, {2 * 960, 480, 64, false});
}

juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> at, juce::Point<float> down, int mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods), 0.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), down, juce::Time(), 1, at != down);
}

/** Selects two notes, the second with SHIFT, each by a press and a release. */
void selectTwo (ui::NoteGrid& grid)
{
    for (auto [beat, lane, mods] :
         {std::tuple{1.05, 1, 0}, std::tuple{3.05, 1, (int)juce::ModifierKeys::shiftModifier}})
    {
        const juce::Point<float> p (grid.beatToX (beat),
                                    grid.noteArea().getY() + ((float)lane + 0.5f) * grid.laneHeight());
        grid.mouseDown (mouseOn (grid, p, p, mods));
        grid.mouseUp (mouseOn (grid, p, p, mods));
    }
}

} // namespace

std::vector<SnapshotSubject> seqSubjects()
{
    return {{"seqpage", 844, 260,
             []
             {
                 auto shown = std::make_unique<PageOnProcessor<ui::SeqPanel>> (drumPattern);
                 shown->setBounds (0, 0, 844, 260);
                 auto& grid = shown->page->getGrid();
                 grid.refresh();
                 selectTwo (grid);
                 shown->page->refresh();
                 grid.refresh();
                 return shown;
             }},
            {"seqlayer", TSREditor::chassisWidth, TSREditor::chassisHeight,
             []
             {
                 // Opened by the SEQ page's EDITOR key, so the picture shows the layer where
                 // and as the editor places it.
                 return makeEditorPicture ([] (TSREditor& editor)
                 {
                     drumPattern (dynamic_cast<TSRProcessor&> (*editor.getAudioProcessor()));
                     editor.showPage (2);
                     auto& panel = editor.getSeqPanel();
                     panel.getEditorKey().onClick();
                     auto& grid = panel.getGrid();
                     grid.refresh();
                     selectTwo (grid);
                     const auto area = grid.noteArea();
                     const juce::Point<float> from (grid.beatToX (8.6), area.getY() + 1.5f * grid.laneHeight());
                     const juce::Point<float> to (grid.beatToX (11.4), area.getY() + 3.5f * grid.laneHeight());
                     const int ctrl = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
                     grid.mouseDown (mouseOn (grid, from, from, ctrl));
                     grid.mouseDrag (mouseOn (grid, to, from, ctrl));
                     panel.refresh();
                 });
             }}};
}

} // namespace tsr::snapshot
