#include "EditorSubject.h"

#include "processor/TSRProcessor.h"
#include "ui/editor/TSREditor.h"
#include "ui/look/LookSettings.h"

#include <memory>

namespace tsr::snapshot
{
namespace
{
/** A processor and the editor on it, kept together for one picture. */
struct EditorOnProcessor : juce::Component
{
    explicit EditorOnProcessor (const std::function<void (TSREditor&)>& prepare)
    {
        // The editor takes its theme from the project's settings: give it the one being drawn.
        processor.getUiState().setProperty ("theme", ui::screenThemeIsLcd ? "lcd" : "color", nullptr);
        processor.getUiState().setProperty ("scale", 1.0f, nullptr);
        editor = std::make_unique<TSREditor> (processor);
        addAndMakeVisible (*editor);
        if (prepare != nullptr)
            prepare (*editor);
    }

    ~EditorOnProcessor() override { editor.reset(); }

    void resized() override { editor->setBounds (getLocalBounds()); }

    TSRProcessor processor;
    std::unique_ptr<TSREditor> editor;
};
} // namespace

SnapshotSubject editorSubject()
{
    return {"editor", TSREditor::chassisWidth, TSREditor::chassisHeight, [] { return makeEditorPicture ({}); }};
}

std::unique_ptr<juce::Component> makeEditorPicture (std::function<void (TSREditor&)> prepare)
{
    return std::make_unique<EditorOnProcessor> (prepare);
}

SnapshotSubject questionSubject()
{
    return {"question", TSREditor::chassisWidth, TSREditor::chassisHeight,
            []
            {
                return makeEditorPicture ([] (TSREditor& editor) { editor.ask (
                    "REPLACE THE SOUND ON A01?",
                    "Pad A01 already plays \"Kick 808\". REPLACE puts the dropped sample on it, "
                    "NEXT FREE PAD leaves A01 as it is and loads the sample onto the next empty "
                    "pad, BOTH BANKS also keeps the sample in the sample banks. Ctrl+Z undoes any "
                    "of them.",
                    {"REPLACE", "NEXT FREE PAD", "BOTH BANKS", "CANCEL"}, nullptr); });
            }};
}

} // namespace tsr::snapshot
