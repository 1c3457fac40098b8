// The rename dialogs live on the desktop and outlast the editor that opened them: an answer
// that comes after the editor closed is dropped, and one that comes while it is open renames.
#include "EditorTestSupport.h"
#include "PadTestSupport.h"
#include "support/MessagePump.h"
#include "ui/editor/PadMenus.h"

namespace
{
using NameDialogGuard = tsr::test::EditorFixture;

/** Types the name into the open dialog and presses the key of the result, as a person would. */
void answer (juce::AlertWindow& dialog, const juce::String& text, int result)
{
    if (auto* field = dialog.getTextEditor ("name"))
        field->setText (text);
    dialog.exitModalState (result);
}

TEST_F (NameDialogGuard, AnAnswerAfterTheEditorClosedIsDropped)
{
    tsr::test::fillSlot (*processor, 5, "loop");
    auto& editor = open();
    const auto snapshot = editor.takeSlotSnapshot (5);
    editor.handleSampleMenuResult (5, snapshot, tsr::ui::SlotMenuIds::rename);
    juce::Component::SafePointer<juce::AlertWindow> dialog (editor.getNameDialog());
    ASSERT_NE (dialog, nullptr);

    this->editor.reset();
    ASSERT_NE (dialog, nullptr) << "the dialog outlives the editor";
    answer (*dialog, "renamed", 1);
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return dialog == nullptr; }, 10000));

    const juce::ScopedLock lock (processor->sampleBanks.getLock());
    EXPECT_EQ (processor->sampleBanks.slot (5).name, juce::String ("loop"));
    EXPECT_FALSE (processor->getUndoManager().canUndo());
}

TEST_F (NameDialogGuard, OkRenamesThroughTheDialogAndCancelDoesNot)
{
    tsr::test::loadPad (*processor, 2);
    auto& editor = open();
    for (const int result : {0, 1})
    {
        editor.handlePadMenuResult (2, editor.takePadSnapshot (2), tsr::ui::PadMenuIds::rename);
        juce::Component::SafePointer<juce::AlertWindow> dialog (editor.getNameDialog());
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), juce::String ("Rename pad A03"));
        answer (*dialog, "  Kick  ", result);
        ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return dialog == nullptr; }, 10000));
        const juce::ScopedLock lock (processor->padTable.getLock());
        EXPECT_EQ (processor->padTable.pad (2).label, result == 1 ? juce::String ("Kick") : juce::String())
            << "result " << result;
    }
}

} // namespace
