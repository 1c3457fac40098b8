// Files dragged onto the editor: which drags are taken, where a drop lands (a pad and the free
// pads after it, or the sample banks), the choosers with "lastDir", and the delayed work and
// chooser answers that must die with the editor.
#include "PadTestSupport.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

namespace
{
using namespace tsr;
// Writes a mono 16-bit sine at 44.1 kHz, 0.1 s long by default, and returns the file, or an empty
// File when no writer could be made.
juce::File writeWav (const juce::File& file, int frames = 4410)
{
    file.getParentDirectory().createDirectory();
    // A JUCE file stream appends to an existing file, so an old one must go first or the new
    // header would land behind its data.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return {};
    // A writer that was created owns the stream, so the pointer gives it up here to avoid deleting
    // it twice. On the failure path above, the pointer still owns the stream and frees it.
    stream.release();
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.6f * std::sin (0.06f * (float)i));
    // The header is completed and the file closed when the writer is destroyed on return, so the
    // caller gets a finished file.
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

struct FileDropTest : tsr::test::EditorFixture
{
    tsr::test::TempFolder temp;

    // The centre of a pad's face in the editor's coordinates, which the drag callbacks take. The
    // position counts from 0, so 4 is A05; getLocalPoint() also accounts for the scale between
    // grid and editor.
    juce::Point<int> padPoint (tsr::TSREditor& editor, int position)
    {
        auto& grid = editor.getPadGrid();
        return editor.getLocalPoint (&grid, grid.padFaceBounds (position).getCentre());
    }
};

TEST_F (FileDropTest, DragIsTakenWhenOneItemIsAFolderOrReadableAudio)
{
    auto& editor = open();
    const auto folder = temp.file ("my.dir");
    folder.createDirectory();
    temp.file ("notes.txt").replaceWithText ("x");
    const auto wav = writeWav (temp.file ("kick.wav"));
    struct Case
    {
        juce::StringArray files;
        bool taken;
    };
    // The C: paths name no file made here, so the answer for them rests on the text of the path:
    // the extension counts in either case, and only after the last separator of either kind. One
    // acceptable item is enough for a mixed drag.
    const Case cases[] = {
        {{folder.getFullPathName()}, true},
        {{temp.file ("notes.txt").getFullPathName()}, false},
        {{temp.file ("notes.txt").getFullPathName(), wav.getFullPathName()}, true},
        {{folder.getFullPathName() + "/kick"}, false}, // the dot is in the folder's name
        {{"C:\\my.folder\\kick"}, false},              // the same, written on Windows
        {{"C:\\Samples\\snare.WAV"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ (editor.isInterestedInFileDrag (c.files), c.taken) << c.files.joinIntoString (" + ");
}

TEST_F (FileDropTest, ThreeWavsOnA05FillItAndTheNextFreePads)
{
    auto& editor = open();
    tsr::test::loadPad (*processor, 5); // A06 is taken: the others skip it
    juce::StringArray files;
    for (auto name : {"a", "b", "c"})
        files.add (writeWav (temp.file (juce::String (name) + ".wav")).getFullPathName());
    editor.filesDropped (files, padPoint (editor, 4).x, padPoint (editor, 4).y);
    EXPECT_EQ (editor.selectedPad(), 4);
    // Loading goes on after filesDropped() returns, so messages are pumped until the three loads
    // have ended, for at most 60 s. The sample on pad 7, the last target, is required too, because
    // a load that is not pending may also be one that never began.
    ASSERT_TRUE (tsr::test::pumpMessagesUntil (
        [&]
        {
            return !processor->padLoader.isLoadPending (4) && !processor->padLoader.isLoadPending (6) &&
                   !processor->padLoader.isLoadPending (7) && processor->padTable.hasSample (7);
        },
        60000));
    for (const int pad : {4, 6, 7})
        EXPECT_TRUE (processor->padTable.hasSample (pad)) << pad;
    const juce::ScopedLock lock (processor->padTable.getLock());
    // The name is still the one pad 5 had before the drop, so the pad was skipped and not
    // replaced.
    EXPECT_EQ (processor->padTable.pad (5).displayName(), "pad5");
}

TEST_F (FileDropTest, DropBesideThePadsOrWithCtrlGoesToTheSampleBanks)
{
    auto& editor = open();
    const auto wav = writeWav (temp.file ("kick.wav"));
    processor->sampleBanks.setCurrentBank (1);
    // With Ctrl held, the pad under the pointer stands for a slot of the current bank: bank 1,
    // position 3 is slot 16 + 3 = 19.
    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    editor.filesDropped ({wav.getFullPathName()}, padPoint (editor, 3).x, padPoint (editor, 3).y);
    {
        const juce::ScopedLock lock (processor->sampleBanks.getLock());
        // Any state but empty will do, since the load may still be running; the block gives the
        // lock back before the next drop.
        EXPECT_NE (processor->sampleBanks.slot (19).state, LoadState::empty) << "slot B04";
    }
    machine.modifiers = {};
    // The point (5, 5) lies beside the pads, so this drop goes to the banks without Ctrl.
    editor.filesDropped ({wav.getFullPathName()}, 5, 5);
    EXPECT_FALSE (processor->padTable.hasSample (0));
    EXPECT_FALSE (processor->padLoader.isLoadPending (editor.selectedPad()));
}

TEST_F (FileDropTest, DragHoverMarksThePadUnderThePointer)
{
    auto& editor = open();
    const auto p = padPoint (editor, 9);
    editor.fileDragMove ({"x.wav"}, p.x, p.y);
    EXPECT_EQ (editor.getPadGrid().getDropHoverPad(), 9);
    editor.fileDragMove ({"x.wav"}, 5, 5);
    EXPECT_EQ (editor.getPadGrid().getDropHoverPad(), -1);
    // The pad is marked again first, so that the exit has a mark to clear.
    editor.fileDragMove ({"x.wav"}, p.x, p.y);
    editor.fileDragExit ({"x.wav"});
    EXPECT_EQ (editor.getPadGrid().getDropHoverPad(), -1);
}

TEST_F (FileDropTest, DragOverTheDisplayLightsItUnlessTheSampleEditorCoversIt)
{
    auto& editor = open();
    auto& display = editor.getDisplay();
    const auto over = editor.getLocalPoint (&display, display.getLocalBounds().getCentre());
    editor.fileDragMove ({"x.wav"}, over.x, over.y);
    EXPECT_TRUE (display.dropHighlight);
    const auto pad = padPoint (editor, 3);
    editor.fileDragMove ({"x.wav"}, pad.x, pad.y);
    EXPECT_FALSE (display.dropHighlight);
    editor.fileDragMove ({"x.wav"}, over.x, over.y);
    editor.fileDragExit ({"x.wav"});
    EXPECT_FALSE (display.dropHighlight);

    // The same point that lit the display before must now leave it dark, because the sample editor
    // lies over it.
    editor.showSampleEditor();
    editor.fileDragMove ({"x.wav"}, over.x, over.y);
    EXPECT_FALSE (display.dropHighlight);
}

TEST_F (FileDropTest, LoadChooserRemembersTheFolderForTheNextChooser)
{
    auto& editor = open();
    const auto wav = writeWav (temp.file ("drums/kick.wav"));
    editor.chooseFilesToLoad (4);
    ASSERT_EQ (machine.openChoosers(), 1);
    EXPECT_EQ (machine.chooserRequests().back().title, "Load audio into pad A05");
    EXPECT_TRUE (machine.answerChooser ({})); // cancelled: nothing changes
    EXPECT_FALSE (settings().hasProperty ("lastDir"));

    editor.chooseFilesToLoad (4);
    EXPECT_TRUE (machine.answerChooser ({wav}));
    EXPECT_EQ (settings()["lastDir"].toString(), temp.file ("drums").getFullPathName());
    // The load may still be running or already be done, and the test waits for neither.
    EXPECT_TRUE (processor->padLoader.isLoadPending (4) || processor->padTable.hasSample (4));

    // A different chooser, for the pool instead of a pad, starts in the folder the pad chooser
    // stored.
    editor.chooseFilesToPool (-1);
    EXPECT_EQ (machine.chooserRequests().back().title, "Load samples");
    EXPECT_EQ (machine.chooserRequests().back().initial, temp.file ("drums"));
}

TEST_F (FileDropTest, RelinkOpensInTheStoredFolderWhicheverSeparatorItUses)
{
    auto& editor = open();
    struct Case
    {
        const char* path;
        const char* title;
    };
    // The title takes what follows the last separator, backslash or slash, whatever platform runs
    // the test; the slot's own name "x" does not appear in it.
    for (const auto c : {Case{"D:\\Samples\\snare.wav", "Locate snare.wav"},
                         Case{"/home/u/my.dir/kick.wav", "Locate kick.wav"}})
    {
        SampleSlot slot;
        slot.filePath = c.path;
        slot.name = "x";
        slot.state = LoadState::fileMissing;
        processor->sampleBanks.setSlot (33, slot);
        editor.relinkSample (33);
        EXPECT_EQ (machine.chooserRequests().back().title, c.title);
    }
    // Only the last request is looked at here, so the starting folder is checked for the path with
    // slashes alone.
    EXPECT_EQ (machine.chooserRequests().back().initial, juce::File ("/home/u/my.dir"));
}

TEST_F (FileDropTest, ChooserAnswerIsDroppedWhenTheEditorIsGone)
{
    open().chooseFilesToPool (3);
    ASSERT_EQ (machine.openChoosers(), 1);
    editor.reset();
    EXPECT_EQ (machine.openChoosers(), 0) << "the chooser closed with the editor";
    // False means that no open chooser was left to take the answer, so nothing can call into the
    // destroyed editor.
    EXPECT_FALSE (machine.answerChooser ({temp.file ("x.wav")}));
}

TEST_F (FileDropTest, SampleEditorReopenIsDroppedWhenTheEditorIsGone)
{
    auto& editor = open();
    tsr::test::loadPad (*processor, 0);
    editor.editPadSample (0); // the sample editor shows
    ASSERT_TRUE (editor.getSampleEditor().isVisible());
    const auto wav = writeWav (temp.file ("kick.wav"));
    editor.filesDropped ({wav.getFullPathName()}, padPoint (editor, 2).x, padPoint (editor, 2).y);
    // The drop onto another pad while the sample editor shows leaves one delayed call, the reopen
    // on the new pad. The fake clock then stops at 499 ms and at 500 ms to pin the delay from both
    // sides.
    EXPECT_EQ (machine.pendingCalls(), 1);
    machine.advance (499);
    EXPECT_NE (editor.getSampleEditor().getShownPad(), 2);
    machine.advance (1);
    EXPECT_EQ (editor.getSampleEditor().getShownPad(), 2) << "500 ms later the new pad shows";

    editor.filesDropped ({wav.getFullPathName()}, padPoint (editor, 3).x, padPoint (editor, 3).y);
    // The local reference hides the fixture's pointer of the same name, hence this->; after the
    // reset that reference must not be used.
    this->editor.reset();
    EXPECT_EQ (machine.pendingCalls(), 0) << "the reopen went with the editor";
    // Moves past the 500 ms at which the second reopen was due; a call that had outlived the
    // editor would run here.
    machine.advance (600);
}
} // namespace
