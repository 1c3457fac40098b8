#include "TransportSubjects.h"

#include "processor/TSRProcessor.h"
#include "snapshot/EditorSubject.h"
#include "snapshot/SnapshotSubject.h"
#include "ui/editor/TSREditor.h"
#include "ui/look/EditorEnvironment.h"

#include <memory>

namespace tsr::snapshot
{
namespace
{
const juce::Rectangle<int> stripArea{0, 400, 900, 500};

/** A window onto part of the editor, with the system clock held at an instant of its own (for
    the lamp's phase) while it lives. */
struct EditorCrop : juce::Component
{
    EditorCrop (juce::uint32 instant, juce::Rectangle<int> area)
    {
        clock.system = instant;
        picture = makeEditorPicture (
            [] (TSREditor& editor)
            {
                editor.getRecKey().onClick(); // armed, with the sequencer stopped: it blinks
                editor.showPage (0);
            });
        addAndMakeVisible (*picture);
        picture->setBounds (-area.getX(), -area.getY(), TSREditor::chassisWidth, TSREditor::chassisHeight);
    }

    HeldClock clock;
    ui::EditorEnvironment::ScopedEnvironment installed{clock};
    std::unique_ptr<juce::Component> picture;
};
} // namespace

std::vector<SnapshotSubject> transportSubjects()
{
    std::vector<SnapshotSubject> subjects;
    // The lamp is lit while (system ms / 300) is even.
    for (auto [name, instant] : {std::pair{"transport-lit", 600u}, std::pair{"transport-dark", 900u}})
        subjects.push_back ({name, stripArea.getWidth(), stripArea.getHeight(), [instant = instant] {
                                 return std::make_unique<EditorCrop> (instant, stripArea);
                             }});

    static const char* const pages[] = {"page-pad",  "page-fx",      "page-seq",
                                        "page-midi", "page-project", "page-help"};
    for (int page = 0; page < 6; ++page)
        subjects.push_back (
            {pages[page], TSREditor::chassisWidth, TSREditor::chassisHeight,
             [page] { return makeEditorPicture ([page] (TSREditor& editor) { editor.showPage (page); }); }});
    return subjects;
}

} // namespace tsr::snapshot
