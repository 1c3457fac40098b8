#pragma once

#include "platform/DesktopShell.h"
#include "ui/look/EditorEnvironment.h"
#include "ui/look/PaperButton.h"
#include "ui/look/PaperScrollLook.h"
#include "ui/look/PaperWindow.h"
#include "update/UpdateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tsr::ui
{

/** The update dialog: a paper sheet titled "UPDATE" over the whole chassis that shows a newer
    release and its notes, downloads and verifies its installer through the shared manager,
    skips that version, and starts the installer or shows it in the file manager.

    It follows the manager's change messages while it is visible and ignores them while hidden,
    refreshing on the next open. The manager sends none while a download advances, so while one
    runs and the dialog shows, a tick of the editor's environment repaints the progress.

    INSTALL has the manager hash the downloaded file again on its worker right before it is
    started, and starts only one that still matches the signed release; a changed file is
    refused and offered for download again. Meanwhile the dialog shows the check's progress
    as a download's, and INSTALL is hidden; a dialog closed before the answer arrives starts
    nothing. The desktop shell is given to the constructor, so
    a test records instead of starting anything.
    Message thread only. */
class UpdateOverlay : public PaperWindow, private juce::ChangeListener
{
public:
    /** The dialog's keys, in the order they are built. */
    enum Key
    {
        downloadKey,
        skipKey,
        closeKey,
        cancelKey,
        installKey,
        showFileKey,
        tryAgainKey,
        numKeys
    };

    UpdateOverlay (UpdateManager& manager, const platform::DesktopShell& shell = platform::DesktopShell::system());
    ~UpdateOverlay() override;

    /** Clears setupOpen, shows the dialog in front, refreshes it and takes the keyboard focus. */
    void open();

    /** Reads the manager again: notes, keys shown, layout and a repaint. */
    void refresh();

    /** Which keys a status shows, and whether the downloaded installer is being checked. */
    static std::array<bool, numKeys> keysShownFor (UpdateStatus status, bool setupOpen, bool checkingInstaller = false);

    /** What the status area says: a paragraph (at an alpha), the ruled note, or the progress
        bar under its line. */
    struct StatusMessage
    {
        enum Style
        {
            paragraph,
            note,
            progress
        };
        Style style = paragraph;
        juce::String text;
        float alpha = 1.0f;
    };

    /** The status area's message for a status; error is the manager's error text. */
    static StatusMessage describeStatus (UpdateStatus status, bool setupOpen, const juce::String& error,
                                         juce::int64 installerBytes, bool checkingInstaller = false);

    /** "82.0" for 85,983,232 bytes: mebibytes with one decimal place. */
    static juce::String megabytesText (juce::int64 bytes);

    /** "ovrix Tessara 1.7.0   |   released 2026-11-02   |   you have 1.6.5": the release day
        cut to its first 10 characters. */
    static juce::String versionLine (const UpdateInfo& release);

    PaperButton& getKey (Key key) noexcept { return *keys[(size_t)key]; }
    juce::TextEditor& getNotesBox() noexcept { return notesBox; }
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }

    bool setupOpen = false; // the installer was started from INSTALL

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void dismiss();
    void skipThisVersion();
    void install();
    void startCheckedInstaller (const juce::File& installer, bool matches);
    void showFile();
    void paintStatus (juce::Graphics& g, UpdateStatus status, const UpdateInfo& release);
    void paintProgress (juce::Graphics& g, const juce::String& line);
    void followProgress (bool advancing);

    UpdateManager& manager;
    const platform::DesktopShell& shell;
    juce::TextEditor notesBox;
    PaperScrollLook scrollLook;
    std::array<std::unique_ptr<PaperButton>, numKeys> keys;
    juce::Rectangle<int> statusArea;
    std::unique_ptr<EditorEnvironment::Ticker> progressTicker;
    double paintedProgress = -1.0;
    bool awaitingCheck = false; // INSTALL waits for the installer's check; closing ends the wait

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateOverlay)
};

} // namespace tsr::ui
