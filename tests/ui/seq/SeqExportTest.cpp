// EXPORT MIDI and DRAG MIDI write the current pattern as a Standard MIDI File: read back by
// mido, named as written, asked about before an existing file is replaced (with ".mid"
// already added to the name), and a failed write reported instead of an older file dragged.

#include "SeqTestSupport.h"
#include "platform/PlatformPaths.h"
#include "processor/FileJudges.h"
#include "support/TempFolder.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace tsr::test
{
namespace
{

// The note-ons as mido reads them: absolute tick, note and velocity per line.
constexpr const char* midoNotes = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('ticks', f.ticks_per_beat)
for track in f.tracks:
    t = 0
    for m in track:
        t += m.time
        if m.type == 'note_on' and m.velocity > 0:
            print(t, m.note, m.velocity)
)";

struct SeqExport : SeqFixture
{
    SeqExport() { platform::setFolderRootForTesting (folder.file ("home")); }
    ~SeqExport() override { platform::setFolderRootForTesting ({}); }

    juce::String mido (const juce::File& file)
    {
        const auto run = ToolRun::python (folder.file ("notes.py"), midoNotes, {file.getFullPathName()});
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return run.output.trim();
    }

    static bool isMidiFile (const juce::File& file) { return file.loadFileAsString().startsWith ("MThd"); }

    TempFolder folder;
};

TEST_F (SeqExport, TheExportedFileAsMidoReadsIt)
{
    processor.midiMapping.padNotes[0].store (36);
    processor.midiMapping.padNotes[1].store (38);
    processor.midiMapping.padNotes[2].store (-1);
    add (0, 0, 480, 100);
    add (1, 960, 240, 90);
    add (1, 2880, 240, 127);
    add (2, 480); // a pad without a MIDI note

    panel.getExportKey().onClick();
    ASSERT_EQ (machine.openChoosers(), 1);
    const auto& request = machine.chooserRequests().back();
    EXPECT_EQ (request.title, "Export pattern as MIDI");
    EXPECT_EQ (request.initial, platform::userDocumentsFolder().getChildFile ("ovrix pattern.mid"));
    EXPECT_EQ (request.patterns, "*.mid");
    EXPECT_NE (request.flags & juce::FileBrowserComponent::saveMode, 0);

    const auto file = folder.file ("beat.mid");
    ASSERT_TRUE (machine.answerChooser ({file}));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (status(),
               "Pattern exported: beat.mid  -  1 notes left out (pads without a MIDI note - give them "
               "one in MIDI > PAD NOTES)");
    EXPECT_EQ (statusLevel(), 0);

    TSR_NEEDS_LINUX_JUDGES();
    EXPECT_EQ (mido (file), "ticks 960\n0 36 100\n960 38 90\n2880 38 127");
}

TEST_F (SeqExport, TheExtensionComesBeforeTheOverwriteQuestion)
{
    add (0, 0);
    const auto existing = folder.file ("song.mid");
    ASSERT_TRUE (existing.replaceWithText ("an older song"));

    panel.getExportKey().onClick();
    EXPECT_EQ (machine.chooserRequests().back().flags & juce::FileBrowserComponent::warnAboutOverwriting, 0)
        << "the dialog would ask about the name as typed";
    ASSERT_TRUE (machine.answerChooser ({folder.file ("song")}));
    ASSERT_EQ (services.questions.size(), 1u) << "song.mid exists: asked first";
    EXPECT_EQ (services.questions[0].title, "REPLACE song.mid?");
    EXPECT_EQ (services.questions[0].choices, juce::StringArray ({"REPLACE", "CANCEL"}));
    EXPECT_EQ (existing.loadFileAsString(), "an older song") << "nothing written before the answer";

    services.questions[0].answer (1);
    EXPECT_EQ (existing.loadFileAsString(), "an older song") << "CANCEL keeps it";
    EXPECT_FALSE (folder.file ("song").exists());

    panel.getExportKey().onClick();
    ASSERT_TRUE (machine.answerChooser ({folder.file ("song")}));
    ASSERT_EQ (services.questions.size(), 2u);
    services.questions[1].answer (0);
    EXPECT_TRUE (isMidiFile (existing));
    EXPECT_EQ (status(), "Pattern exported: song.mid") << "the file as written";

    // A new name is written at once, with the extension it was written with.
    panel.getExportKey().onClick();
    ASSERT_TRUE (machine.answerChooser ({folder.file ("fresh")}));
    EXPECT_EQ (services.questions.size(), 2u);
    EXPECT_TRUE (isMidiFile (folder.file ("fresh.mid")));
    EXPECT_EQ (status(), "Pattern exported: fresh.mid");
}

TEST_F (SeqExport, AFailedWriteIsAWarningAndACancelDoesNothing)
{
    const auto serial = processor.getStatus().serial;
    panel.getExportKey().onClick();
    ASSERT_TRUE (machine.answerChooser ({}));
    EXPECT_EQ (processor.getStatus().serial, serial);

    panel.getExportKey().onClick();
    const auto target = folder.file ("no such folder").getChildFile ("x.mid");
    ASSERT_TRUE (machine.answerChooser ({target}));
    EXPECT_EQ (status(), "Cannot write " + target.getFullPathName());
    EXPECT_EQ (statusLevel(), 1);
}

TEST_F (SeqExport, DragMidiWritesAFreshFileInAPrivateFolder)
{
    // The drag goes through the machine's seam: the fake records it and starts none.
    const auto& dragged = machine.filesDraggedOut;
    add (0, 0);

    panel.getDragKey().onClick();
    EXPECT_EQ (status(), "DRAG MIDI: hold the key and drag it out of the window into the DAW.");
    EXPECT_TRUE (dragged.empty());

    const auto folderOfDrags = platform::userTempFolder().getChildFile ("ovrix Tessara");
    const auto file = folderOfDrags.getChildFile ("pattern.mid");
    panel.getDragKey().onDragOut();
    ASSERT_EQ (dragged, std::vector<juce::StringArray> ({juce::StringArray (file.getFullPathName())}));
    EXPECT_TRUE (isMidiFile (file));
#if !JUCE_WINDOWS
    struct stat info
    {
    };
    ASSERT_EQ (stat (folderOfDrags.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 077, 0u) << "closed to other users";
#endif

    // The next drag replaces the file: a stale one is never what the host gets.
    ASSERT_TRUE (file.replaceWithText ("stale"));
    panel.getDragKey().onDragOut();
    EXPECT_TRUE (isMidiFile (file));
    EXPECT_EQ (dragged.size(), 2u);

    // A folder that cannot be made is reported and nothing older is dragged.
    machine.filesDraggedOut.clear();
    ASSERT_TRUE (folderOfDrags.deleteRecursively());
    ASSERT_TRUE (folderOfDrags.replaceWithText ("in the way"));
    panel.getDragKey().onDragOut();
    EXPECT_TRUE (dragged.empty());
    EXPECT_EQ (statusLevel(), 1);
    EXPECT_TRUE (status().startsWith ("DRAG MIDI: Cannot write "));
}

// DRAG MIDI leaves out the notes of pads without a MIDI note as EXPORT MIDI does, and says so
// as it does; a pattern with nothing left out says nothing of it.
TEST_F (SeqExport, DragMidiCountsTheNotesItLeavesOut)
{
    processor.midiMapping.padNotes[0].store (36);
    processor.midiMapping.padNotes[2].store (-1);
    add (0, 0);
    add (2, 480); // a pad without a MIDI note
    add (2, 960);

    panel.getDragKey().onDragOut();
    ASSERT_EQ (machine.filesDraggedOut.size(), 1u);
    EXPECT_EQ (status(),
               "DRAG MIDI: pattern.mid  -  2 notes left out (pads without a MIDI note - give them one "
               "in MIDI > PAD NOTES)");
    EXPECT_EQ (statusLevel(), 0);

    processor.midiMapping.padNotes[2].store (38);
    const auto serial = processor.getStatus().serial;
    panel.getDragKey().onDragOut();
    EXPECT_EQ (machine.filesDraggedOut.size(), 2u);
    EXPECT_EQ (processor.getStatus().serial, serial) << "nothing left out, nothing to say";

    TSR_NEEDS_LINUX_JUDGES();
    const auto dragged =
        platform::userTempFolder().getChildFile ("ovrix Tessara").getChildFile ("pattern.mid");
    EXPECT_EQ (mido (dragged), "ticks 960\n0 36 100\n480 38 100\n960 38 100");
}

} // namespace
} // namespace tsr::test
