/*
 * Builds three pictures of the sequencer by driving its real controls with made-up mouse events
 * instead of setting selections directly. One pattern is written into a processor's first pattern
 * slot, for either a page standing alone or a whole editor with its large layer opened. Gestures
 * then go to the note grid, whose own beat and lane geometry supplies the pixel positions, so
 * layout and a grid refresh come before them. Panel or layer refreshes come last, ahead of
 * painting.
 */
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
        // The inner scope lets go of the pad table's lock before the pattern is written.
        const juce::ScopedLock held (p.padTable.getLock());
        const char* names[] = {"Kick 808", "Snare Tight", "Hat Closed", "Hat Open", "", "Crash"};
        for (int i = 0; i < 6; ++i)
            p.padTable.pad (i).label = names[i];
    }
    // Starts and lengths count 960 ticks to a beat, so 16 beats fill the four bars.
    auto& pattern = p.sequencerModel.getPattern (0);
    pattern.bars.store (4);
    for (int beat = 0; beat < 16; ++beat)
    {
        // Even beats go to pad 0 and odd ones to pad 1, so pad 1 sounds at ticks 960, 2880 and so
        // on, which the gestures below aim at.
        if (beat % 2 == 0)
            pattern.addEvent (0, {beat * 960, 240, 120, false});
        else
            pattern.addEvent (1, {beat * 960, 240, 100, false});
        pattern.addEvent (2, {beat * 960, 120, 70, false});
        pattern.addEvent (2, {beat * 960 + 480, 120, 50, false});
    }
    // This starts at tick 7440, the last quarter of beat 7 counted from zero, just before the
    // third bar.
    pattern.addEvent (3, {7 * 960 + 720, 240, 90, false});
    pattern.addEvent (1, {3 * 960 + 720, 240, 40, true});
    pattern.addEvent (5, {0, 1920, 110, false});
    // Pad 7 is past the six labels set above, so this lane has a note but no name from here.
    pattern.addEvent (7, {2 * 960, 480, 64, false});
}

juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> at, juce::Point<float> down, int mods)
{
    // The last argument marks the event as dragged when the pointer has left its press point, so
    // equal points make a plain click.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | mods), 0.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, juce::Time(), down, juce::Time(), 1, at != down);
}

/** Selects two notes, the second with SHIFT, each by a press and a release. */
void selectTwo (ui::NoteGrid& grid)
{
    // Beat 1.05 is tick 1008, inside the 240-tick event at 960; beat 3.05 is tick 2928, inside the
    // one at 2880.
    for (auto [beat, lane, mods] :
         {std::tuple{1.05, 1, 0}, std::tuple{3.05, 1, (int)juce::ModifierKeys::shiftModifier}})
    {
        // The added half lane aims at the lane's middle, clear of its borders.
        const juce::Point<float> p (grid.beatToX (beat),
                                    grid.noteArea().getY() + ((float)lane + 0.5f) * grid.laneHeight());
        grid.mouseDown (mouseOn (grid, p, p, mods));
        grid.mouseUp (mouseOn (grid, p, p, mods));
    }
}

/** The drum pattern in the large layer, opened by the SEQ page's EDITOR key, so the picture
    shows the layer where and as the editor places it. */
ui::NoteGrid& openLayer (TSREditor& editor)
{
    // The cast is to a reference, so an editor on another kind of processor throws here instead of
    // carrying on.
    drumPattern (dynamic_cast<TSRProcessor&> (*editor.getAudioProcessor()));
    editor.showPage (2);
    editor.getSeqPanel().getEditorKey().onClick();
    auto& grid = editor.getSeqPanel().getGrid();
    grid.refresh();
    return grid;
}

} // namespace

std::vector<SnapshotSubject> seqSubjects()
{
    return {{"seqpage", 844, 260,
             []
             {
                 auto shown = std::make_unique<PageOnProcessor<ui::SeqPanel>> (drumPattern);
                 // drawSubject sets the size only after make returns, which is too late for the
                 // gestures below: they need laid-out pixels.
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
                 return makeEditorPicture ([] (TSREditor& editor)
                 {
                     auto& grid = openLayer (editor);
                     selectTwo (grid);
                     const auto area = grid.noteArea();
                     // The press lands in lane 1 between that pad's events at beats 7 and 9, on
                     // empty grid, and the band reaches down to lane 3.
                     const juce::Point<float> from (grid.beatToX (8.6), area.getY() + 1.5f * grid.laneHeight());
                     const juce::Point<float> to (grid.beatToX (11.4), area.getY() + 3.5f * grid.laneHeight());
                     const int ctrl = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
                     grid.mouseDown (mouseOn (grid, from, from, ctrl));
                     // No release follows, so the band is still being drawn when the picture is
                     // taken.
                     grid.mouseDrag (mouseOn (grid, to, from, ctrl));
                     editor.getSeqPanel().refresh();
                 });
             }},
            {"seqlayer-undo", TSREditor::chassisWidth, TSREditor::chassisHeight,
             []
             {
                 // A note dragged a beat later, which UNDO would take back; nothing to redo.
                 return makeEditorPicture ([] (TSREditor& editor)
                 {
                     auto& grid = openLayer (editor);
                     const float lane = grid.noteArea().getY() + 1.5f * grid.laneHeight();
                     const juce::Point<float> from (grid.beatToX (1.05), lane);
                     // Exactly one beat separates the two points, 1.05 to 2.05, so the note would
                     // go from tick 960 to 1920.
                     const juce::Point<float> to (grid.beatToX (2.05), lane);
                     grid.mouseDown (mouseOn (grid, from, from, 0));
                     grid.mouseDrag (mouseOn (grid, to, from, 0));
                     // Unlike the rubber band, this drag is released, which ends the gesture.
                     grid.mouseUp (mouseOn (grid, to, from, 0));
                     // The layer asks the history at its pace, every tenth refresh.
                     for (int refresh = 0; refresh < 10; ++refresh)
                         editor.getSeqLayer().refresh();
                     editor.getSeqPanel().refresh();
                 });
             }}};
}

} // namespace tsr::snapshot
