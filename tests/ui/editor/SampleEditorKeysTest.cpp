// The keys the editor shell offers the sample editor while it is visible: which ones it takes
// in each mode and state, and what the frame's own keys do.
#include "SampleEditorSupport.h"

#include <array>
#include <functional>
#include <utility>

namespace
{
using tsr::ui::SampleEditor;

class SampleEditorKeys : public tsr::test::SampleEditorFixture
{
};

TEST_F (SampleEditorKeys, WhichKeysEachModeTakes)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    struct Case
    {
        const char* name;
        K key;
        bool chop, trim; // taken in CHOP, in TRIM
    };
    const std::array<Case, 18> cases{{
        {"Ctrl+Z", K ('z', ctrl, 'z'), true, true},
        {"Ctrl+Shift+Z", K ('z', ctrl | shift, 'Z'), true, true},
        {"Ctrl+Y", K ('y', ctrl, 'y'), true, true},
        {"+", K ('+', 0, '+'), true, true},
        {"=", K ('=', 0, '='), true, true},
        {"-", K ('-', 0, '-'), true, true},
        {"Delete", K (K::deleteKey), true, false},
        {"Backspace", K (K::backspaceKey), true, false},
        {"Shift+Delete", K (K::deleteKey, shift, 0), false, false},
        {"Return", K (K::returnKey), false, false}, // only with a plan shown
        {"Space", K (K::spaceKey, 0, ' '), true, true},
        {"Left", K (K::leftKey), true, true},
        {"Shift+Right", K (K::rightKey, shift, 0), true, true},
        {"Ctrl+Left", K (K::leftKey, ctrl, 0), false, false},
        {"Alt+Right", K (K::rightKey, alt, 0), false, false},
        {"Up", K (K::upKey), true, false},
        {"Shift+Down", K (K::downKey, shift, 0), false, false},
        {"A", K ('a', 0, 'a'), false, false},
    }};
    load (0, tsr::test::clickTrack (1.0));
    for (int mode : {SampleEditor::chop, SampleEditor::trim})
    {
        editor->openPad (0, mode);
        for (const auto& c : cases)
            EXPECT_EQ (editor->handleKey (c.key), mode == SampleEditor::chop ? c.chop : c.trim)
                << c.name << (mode == SampleEditor::chop ? " in CHOP" : " in TRIM");
    }
}

TEST_F (SampleEditorKeys, EscapeClosesUnlessABulkAssignmentWaits)
{
    int closed = 0;
    editor->onClose = [&] { ++closed; };
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_FALSE (editor->handleKey (escape, true));
    EXPECT_EQ (closed, 0);
    EXPECT_TRUE (editor->handleKey (escape));
    EXPECT_EQ (closed, 1);
    // Without a hook Esc is still taken and does nothing.
    editor->onClose = nullptr;
    EXPECT_TRUE (editor->handleKey (escape));
}

// A trim still open is the newest step: the UNDO key and Ctrl+Z record it first and then undo
// it, leaving the step before it (the pad load) for the next undo.
TEST_F (SampleEditorKeys, CtrlZAndTheUndoKeyRecordAPendingTrimFirstAndUndoIt)
{
    load (0, tsr::test::clickTrack (0.2));
    editor->openPad (0, SampleEditor::trim);
    processor->padEdits.setPadSample (2, tsr::test::clickTrack (0.2), 0, 0, -1, "Load", true);
    const int end = editor->regionValue (1);
    auto& history = processor->getUndoManager();
    const std::array<std::pair<const char*, std::function<void()>>, 2> undos{{
        {"UNDO key", [this] { static_cast<juce::Button&> (control ("UNDO")).onClick(); }},
        {"Ctrl+Z", [this]
         { EXPECT_TRUE (editor->handleKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 'z'))); }},
    }};
    for (const auto& [name, undo] : undos)
    {
        SCOPED_TRACE (name);
        editor->nudgeRegionValue (1, -1, false);
        ASSERT_TRUE (editor->trimPending());
        undo();
        EXPECT_FALSE (editor->trimPending());
        EXPECT_EQ (editor->regionValue (1), end);
        EXPECT_EQ (history.getRedoDescription(), "Trim");
        EXPECT_EQ (history.getUndoDescription(), "Load");
        EXPECT_TRUE (control ("REDO").isEnabled());
    }

    EXPECT_TRUE (editor->handleKey (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 'y')));
    EXPECT_EQ (editor->regionValue (1), end - 1);
    EXPECT_FALSE (history.canRedo());
}

} // namespace
