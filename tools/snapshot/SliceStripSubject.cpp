/*
 * Sets up the sample editor for one picture by calling it and the processor directly. The slice
 * markers are stored under the loop's key before the loop goes onto pad 0 and the editor opens on
 * it. Assignments, plan, selection and scroll follow on the opened editor.
 */
#include "SliceStripSubject.h"

#include "EditorSubject.h"
#include "processor/TSRProcessor.h"
#include "ui/editor/TSREditor.h"

namespace tsr::snapshot
{

std::vector<SnapshotSubject> sliceStripSubjects()
{
    return {{"sample-strip", TSREditor::chassisWidth, TSREditor::chassisHeight, []
             {
                 return makeEditorPicture (
                     [] (TSREditor& editor)
                     {
                         auto& processor = dynamic_cast<TSRProcessor&> (*editor.getAudioProcessor());
                         const auto loop = madeUpLoop();
                         {
                             const juce::ScopedLock sl (processor.sliceStore.getLock());
                             auto& set = processor.sliceStore[sampleKey (*loop)];
                             // Eleven inner markers cut twelve slices, as the loop's start needs
                             // none. Multiplying before dividing stops rounding from adding up: a
                             // length of 1000 gives 83, 166, 250.
                             for (int i = 1; i < 12; ++i)
                                 set.markers.push_back (i * loop->length / 12);
                             set.bpm = 120.0;
                         }
                         // The slice store's lock has been released by now, so the two are not
                         // held together.
                         processor.padTable.setPadSample (0, loop, 0, loop->length);
                         auto& sample = editor.getSampleEditor();
                         sample.openPad (0, ui::SampleEditor::chop);
                         editor.showSampleEditor();
                         sample.assignSlice (0, 1);
                         sample.assignSlice (1, 2);
                         for (int i = 0; i < 10; ++i)
                             sample.refresh(); // the pad labels under the tiles
                         sample.buildPlan();
                         sample.selectSlice (4, false);
                         sample.getStrip().setScroll (150.0f);
                     });
             }}};
}

} // namespace tsr::snapshot
