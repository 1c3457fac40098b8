// The PROJECT page's actions on a live processor: CLEAR BANK as one undo step, RESAMPLE's
// NO FREE PAD question, the keys a running job disables, and EXPORT PAD writing a WAV file
// that sox reads back at the chosen rate and depth.

#include "MidiProjectSupport.h"
#include "PadTestSupport.h"
#include "support/ChildOutput.h"
#include "support/MessagePump.h"
#include "ui/panels/ProjectPanel.h"

namespace tsr::test
{
namespace
{
// Drives the panel as a user would and reads the outcome from the processor. A click acts at once,
// puts a question to services or opens a file chooser on machine; the test answers with
// services.reply (button index) or machine.answerChooser (files). Results of a job arrive later,
// so those tests pump messages until a sample or a status text appears. Pads are counted from 0
// across the banks, sixteen to a bank: pad 6 is A07, pad 16 is B01.
struct ProjectPanelActions : PageFixture<ui::ProjectPanel>
{
};

bool hasSample (TSRProcessor& p, int pad)
{
    return p.padTable.hasSample (pad);
}
} // namespace

TEST_F (ProjectPanelActions, ClearBankAndOneUndoRestoresAllSixteenPads)
{
    processor.padTable.setNumBanks (2);
    processor.padTable.setActiveBank (1);
    // Bank B is index 1 and holds pads 1 * 16 = 16 to 31. Pad 3 below lies in bank A and has to
    // survive the clear.
    for (int p = 16; p < 32; ++p)
        loadPad (processor, p);
    loadPad (processor, 3);

    click (panel->clearBankKey);
    EXPECT_EQ (services.calls[services.calls.size() - 1], "ask CLEAR BANK B?");
    EXPECT_EQ (services.lastMessage,
               "Remove the samples of all 16 pads in this bank? (Ctrl+Z in the Sample Editor undoes it.)");
    // Button 0 carries the action out, button 1 leaves everything alone. The answer ends the
    // question, so the next try needs a new click.
    services.reply (1); // CANCEL
    EXPECT_TRUE (hasSample (processor, 20));

    click (panel->clearBankKey);
    services.reply (0);
    for (int p = 16; p < 32; ++p)
        EXPECT_FALSE (hasSample (processor, p)) << p;
    EXPECT_TRUE (hasSample (processor, 3));

    // A single undo() has to bring back all sixteen pads; with one transaction per pad it would
    // restore just one of them.
    ASSERT_TRUE (processor.getUndoManager().undo());
    for (int p = 16; p < 32; ++p)
        EXPECT_TRUE (hasSample (processor, p)) << p;
}

TEST_F (ProjectPanelActions, ResampleOnTheLastPadAsksNoFreePadThenUsesTheNewBank)
{
    // Bank A alone, with free pads before the selected last pad, none after it.
    processor.padTable.setNumBanks (1);
    loadPad (processor, 15);
    services.selected = 15;
    click (panel->resampleKey);
    EXPECT_EQ (services.calls[services.calls.size() - 1], "ask NO FREE PAD");
    EXPECT_EQ (services.lastMessage, "There is no free pad after A16. Create a new bank for the resampled sound?");
    EXPECT_FALSE (processor.getJobState().busy.load());

    services.reply (0);
    // The bank is there as soon as the reply returns, with no messages pumped, while the sample
    // arrives later from the job.
    EXPECT_EQ (processor.padTable.getNumBanks(), 2);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return hasSample (processor, 16); }, 60000));
    EXPECT_EQ (processor.getStatus().text, "Resampled A16 -> B01");
}

TEST_F (ProjectPanelActions, ResampleOnAnEmptyLastPadStillAsksAndTheProcessorRefuses)
{
    processor.padTable.setNumBanks (1);
    // No sample is loaded here: the question depends on the pad's place in the bank, not on its
    // content. The refusal can be read straight after the answer.
    services.selected = 15;
    click (panel->resampleKey);
    services.reply (0);
    EXPECT_EQ (processor.getStatus().text, "Nothing to resample on A16");
}

TEST_F (ProjectPanelActions, RunningJobDisablesTheJobKeysAndOnlyMissingPadsEnableRelink)
{
    // Keys take their enabled state from the processor in refresh(), so each change below is
    // followed by one before the keys are read.
    panel->refresh();
    EXPECT_FALSE (panel->relinkKey.isEnabled());
    fillSlot (processor, 4, "gone", LoadState::fileMissing);
    panel->refresh();
    EXPECT_FALSE (panel->relinkKey.isEnabled()); // a missing slot alone does not

    {
        // Path and state change together under the table's lock, so a thread that takes the lock
        // cannot see one without the other.
        const juce::ScopedLock sl (processor.padTable.getLock());
        processor.padTable.pad (2).filePath = "/gone/kick.wav";
        processor.padTable.pad (2).state = LoadState::fileMissing;
    }
    panel->refresh();
    EXPECT_TRUE (panel->relinkKey.isEnabled());
    // Slot 4 is still missing as well, so a count of 1 shows that slots are left out of it.
    EXPECT_EQ (panel->getMissingCount(), 1);

    // Setting the flag by hand stands for a running job without starting one; clearing it has to
    // bring the keys back.
    processor.getJobState().busy.store (true);
    panel->refresh();
    for (auto* key : {&panel->exportKey, &panel->resampleKey, &panel->collectKey})
        EXPECT_FALSE (key->isEnabled());
    processor.getJobState().busy.store (false);
    panel->refresh();
    EXPECT_TRUE (panel->exportKey.isEnabled());

    processor.padTable.setNumBanks (PadTable::maxBanks);
    panel->refresh();
    EXPECT_FALSE (panel->addBankKey.isEnabled());
}

TEST_F (ProjectPanelActions, AddBankAddsTheNextBank)
{
    processor.padTable.setNumBanks (1);
    click (panel->addBankKey);
    EXPECT_EQ (processor.padTable.getNumBanks(), 2);
    EXPECT_EQ (status(), "Bank B created");
}

TEST_F (ProjectPanelActions, ExportPadWritesTheChosenRateAndDepth)
{
    loadPad (processor, 6, 8820);
    services.selected = 6;
    panel->rateStepper.setIndex (2, juce::sendNotification); // 48k
    panel->bitsStepper.setIndex (0, juce::sendNotification); // 16
    click (panel->exportKey);
    ASSERT_EQ (machine.chooserRequests().size(), 1u);
    EXPECT_EQ (machine.chooserRequests()[0].title, "Export pad as WAV");
    EXPECT_EQ (machine.chooserRequests()[0].initial.getFileName(), "pad6.wav");
    EXPECT_EQ (machine.chooserRequests()[0].patterns, "*.wav");

    services.selected = 0; // the pad was fixed by the click
    // Answered without an extension: "hit" has to be written as hit.wav, the name that the status
    // and the file check expect.
    const auto target = folders.root.file ("exports/hit");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (machine.answerChooser ({target}));
    ASSERT_TRUE (pumpMessagesUntil ([this] { return status().startsWith ("Export"); }, 60000));
    EXPECT_EQ (status(), "Exported hit.wav");

    const auto file = target.withFileExtension ("wav");
    ASSERT_TRUE (file.existsAsFile());
#if !JUCE_WINDOWS
    // soxi, from the sox tools, must be on the path, or the test fails at the start call. It
    // prints the sample rate for -r and the bits per sample for -b.
    juce::ChildProcess rate, bits;
    ASSERT_TRUE (rate.start (juce::StringArray{"soxi", "-r", file.getFullPathName()}));
    ASSERT_TRUE (bits.start (juce::StringArray{"soxi", "-b", file.getFullPathName()}));
    EXPECT_EQ (readAllOutput (rate).trim(), "48000");
    EXPECT_EQ (readAllOutput (bits).trim(), "16");
#endif
}

// The name typed is not the file written: "kick.aif" is written as kick.wav. The question is
// about kick.wav, which is there, and CANCEL writes nothing; REPLACE writes the export over it.
TEST_F (ProjectPanelActions, ExportAsksAboutTheFileItWillWrite)
{
    loadPad (processor, 6, 8820);
    services.selected = 6;
    const auto existing = folders.root.file ("exports/kick.wav");
    ASSERT_TRUE (existing.getParentDirectory().createDirectory().wasOk());
    // Plain text marks the old file: it reads back unchanged after CANCEL, while a WAV file starts
    // with the letters RIFF.
    ASSERT_TRUE (existing.replaceWithText ("an older kick"));

    click (panel->exportKey);
    EXPECT_EQ (machine.chooserRequests().back().flags & juce::FileBrowserComponent::warnAboutOverwriting, 0)
        << "the dialog would ask about the name as typed";
    ASSERT_TRUE (machine.answerChooser ({folders.root.file ("exports/kick.aif")}));
    EXPECT_EQ (services.calls[services.calls.size() - 1], "ask REPLACE kick.wav?");
    EXPECT_EQ (services.lastMessage, "kick.wav already exists. REPLACE writes the export of A07 over it.");
    EXPECT_FALSE (processor.getJobState().busy.load()) << "nothing started before the answer";

    services.reply (1); // CANCEL
    EXPECT_FALSE (processor.getJobState().busy.load());
    EXPECT_EQ (existing.loadFileAsString(), "an older kick");
    // One entry, files and folders counted: neither a kick.aif nor a leftover temporary file may
    // lie beside kick.wav.
    EXPECT_EQ (existing.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    click (panel->exportKey);
    ASSERT_TRUE (machine.answerChooser ({folders.root.file ("exports/kick.aif")}));
    services.reply (0); // REPLACE
    ASSERT_TRUE (pumpMessagesUntil ([this] { return status().startsWith ("Export"); }, 60000));
    EXPECT_EQ (status(), "Exported kick.wav");
    EXPECT_TRUE (existing.loadFileAsString().startsWith ("RIFF"));
    EXPECT_EQ (existing.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (ProjectPanelActions, ExportOfAnEmptyPadSaysSoAfterTheChooser)
{
    services.selected = 9;
    click (panel->exportKey);
    // The refusal is set while the answer is handled, so no messages need pumping.
    ASSERT_TRUE (machine.answerChooser ({folders.root.file ("x.wav")}));
    EXPECT_EQ (status(), "Nothing to export on A10");
}

TEST_F (ProjectPanelActions, ACancelledChooserChangesNothing)
{
    // A known text beforehand would reveal a message set by either key.
    processor.setStatus ("idle");
    for (auto* key : {&panel->exportKey, &panel->collectKey})
    {
        click (*key);
        ASSERT_TRUE (machine.answerChooser ({}));
    }
    EXPECT_EQ (status(), "idle");
    EXPECT_FALSE (processor.getJobState().busy.load());
}

} // namespace tsr::test
