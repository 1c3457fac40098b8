/*
 * Supplies pictures of the paper look and of the editor's update and About overlays. The paper
 * sheet is a component of its own, while the overlays are opened inside a full editor by a
 * function passed to makeEditorPicture(). The update pictures get their release, progress, status
 * and error from fixed values put into the update manager, so no download has to run. The dialog
 * is refreshed last, once all of these are in place.
 */
#include "snapshot/OverlaySubjects.h"

#include "snapshot/EditorSubject.h"
#include "ui/editor/TSREditor.h"
#include "ui/look/MakerMark.h"
#include "ui/look/PaperButton.h"
#include "ui/look/PaperStyle.h"
#include "ui/look/PaperWindow.h"
#include "update/UpdateManager.h"

namespace tsr::snapshot
{
namespace
{
/** A paper window holding one key of each kind in each state, a heading, paragraphs, notes and
    the maker's mark on both grids. */
struct PaperSheet : ui::PaperWindow
{
    // Adds the keys row by row, primary first, with states 0 normal, 1 hovered and 2 disabled. A
    // key's index is therefore row x 3 + state, which resized() relies on.
    PaperSheet() : ui::PaperWindow ("PAPER LOOK")
    {
        for (const bool primary : {true, false})
            for (int state = 0; state < 3; ++state)
            {
                auto* key = keys.add (new ui::PaperButton (primary ? "PRIMARY" : "SECONDARY", primary));
                key->setEnabled (state != 2);
                // No mouse takes part in a picture, so the hovered look is forced.
                if (state == 1)
                    key->setState (juce::Button::buttonOver);
                addAndMakeVisible (key);
            }
    }

    void resized() override
    {
        // The base class lays itself out before its content area is read.
        ui::PaperWindow::resized();
        const auto c = getContent();
        // Columns are 190 apart (176 wide, 14 between) and rows 52 apart (40 high, 12 between),
        // counted upwards from the bottom. Key 4 is in column 1, row 1: 190 from the left, its top
        // 92 above the bottom edge.
        for (int i = 0; i < keys.size(); ++i)
            keys[i]->setBounds (c.getX() + (i % 3) * 190, c.getBottom() - 40 - (i / 3) * 52, 176, 40);
    }

    // Works down the sheet with y. The heading and the paragraph return the height they used, so
    // text that wraps onto more lines pushes the rest down; the notes advance y by fixed steps.
    void paint (juce::Graphics& g) override
    {
        ui::PaperWindow::paint (g);
        const auto c = getContent().toFloat();
        const float h = ui::drawPaperHeading (g, c.withHeight (40.0f), "01", "Paper look");
        float y = c.getY() + h;
        y += ui::drawParagraph (g,
                                "A paragraph at 13 px in ink, wrapped by word to the width of its area, lines 0.42 "
                                "of the height apart. This one runs long enough to wrap onto a second line.",
                                {c.getX(), y, c.getWidth(), 100.0f}, 13.0f, 1.0f) +
             10.0f;
        ui::drawPaperNote (g, {c.getX(), y, c.getWidth(), 60.0f}, "A boxed note: paper text on an ink block.", true);
        y += 44.0f;
        ui::drawPaperNote (g, {c.getX(), y, c.getWidth(), 30.0f}, "An unboxed note at alpha 0.75.", false);
        y += 34.0f;
        ui::drawMakerMark (g, {c.getX(), y}, 60.0f, 40.0f, ui::paper::ink, ui::paper::grey, true);
        ui::drawMakerMark (g, {c.getX() + 400.0f, y + 20.0f}, 16.0f, 12.0f, ui::paper::ink, {}, true);
    }

    // Owns the keys; the component tree only refers to them.
    juce::OwnedArray<ui::PaperButton> keys;
};

/** The release shown by every update picture. */
UpdateInfo pictureRelease()
{
    // Constant values keep the pictures the same from run to run. The size is in bytes and comes
    // to exactly 82 MiB, so a progress of 0.42 stands for about 34.4 MiB.
    UpdateInfo release;
    release.version = "1.7.0";
    release.released = "2026-11-02T09:30:00Z";
    release.notes = "New: TAP CHOP counts in at the sample's own tempo.\n"
                    "New: the sequencer exports every pattern at once.\n"
                    "Faster: projects with many samples load twice as fast.\n"
                    "Fixed: a pad's fade no longer clicks at very short lengths.";
    release.file = "TessaraSetup.exe";
    release.url = "https://updates.ovrix.example/TessaraSetup.exe";
    release.size = 85983232;
    return release;
}

// The lambdas copy the `state` and `error` pointers, not their text, and run after this function
// has returned. Pass string literals or other text that outlives the subject.
SnapshotSubject updatePicture (const char* state, UpdateStatus status, bool setupOpen, const char* error)
{
    return {juce::String ("update-") + state, TSREditor::chassisWidth, TSREditor::chassisHeight,
            [=]
            {
                return makeEditorPicture (
                    [=] (TSREditor& editor)
                    {
                        auto manager = UpdateManager::getInstance();
                        // Release, progress, status and error are all set again for each picture,
                        // an empty error included, so a manager that outlives one picture carries
                        // none of them into the next.
                        manager->setInfoForTesting (pictureRelease(),
                                                    "C:\\Users\\player\\AppData\\Local\\Temp\\ovrix Tessara "
                                                    "update\\TessaraSetup.exe");
                        manager->jobStateForTesting().progress = 0.42;
                        manager->setStatus (status);
                        auto& dialog = editor.getUpdateOverlay();
                        dialog.open();
                        // The error and `setupOpen` change after the dialog has opened, so
                        // refresh() has to come after both for them to show.
                        manager->setError (error);
                        dialog.setupOpen = setupOpen;
                        dialog.refresh();
                    });
            }};
}

// The page is chosen before the overlay becomes visible. Pages count from 0: about, legal,
// licences.
SnapshotSubject aboutPicture (const char* name, int page)
{
    return {juce::String ("about-") + name, TSREditor::chassisWidth, TSREditor::chassisHeight,
            [=]
            {
                return makeEditorPicture (
                    [=] (TSREditor& editor)
                    {
                        auto& about = editor.getAboutOverlay();
                        about.setPage (page);
                        about.setVisible (true);
                        // Raises the overlay above its siblings; false leaves the keyboard focus
                        // where it is.
                        about.toFront (false);
                    });
            }};
}
} // namespace

// Three pictures share the status `downloaded`: plain, with the setup flag set, and with an error
// text. The status alone does not decide what the dialog shows.
std::vector<SnapshotSubject> overlaySubjects()
{
    return {
        {"paper", 1000, 700, [] { return std::make_unique<PaperSheet>(); }},
        updatePicture ("available", UpdateStatus::available, false, ""),
        updatePicture ("downloading", UpdateStatus::downloading, false, ""),
        updatePicture ("downloaded", UpdateStatus::downloaded, false, ""),
        updatePicture ("setup-open", UpdateStatus::downloaded, true, ""),
        updatePicture ("install-failed", UpdateStatus::downloaded, false,
                       "The installer could not be started. Open it yourself: C:\\Users\\player\\AppData\\Local\\"
                       "Temp\\ovrix Tessara update\\TessaraSetup.exe"),
        updatePicture ("failed", UpdateStatus::failed, false,
                       "The installer has changed since it was downloaded and checked, so it was not started. "
                       "Press TRY AGAIN to download it again."),
        aboutPicture ("about", 0),
        aboutPicture ("legal", 1),
        aboutPicture ("licences", 2),
    };
}

} // namespace tsr::snapshot
