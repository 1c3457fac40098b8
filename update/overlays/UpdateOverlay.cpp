/*
 * Turns the manager's state into one dialog. refresh() reads status, notes and checking flag,
 * picks the visible keys, starts or stops the progress ticker, then lays out and repaints.
 * Painting asks the manager again, so the overlay holds no copy of status or error, only
 * setupOpen, awaitingCheck and the last progress seen. A key press calls the manager or the shell,
 * and the result comes back through a change message, a tick or the installer check's callback.
 * Hiding the overlay by any route ends in visibilityChanged(), which stops the ticker and drops a
 * pending start.
 */
#include "UpdateOverlay.h"

#include "ui/look/FontSet.h"
#include "ui/look/PaperStyle.h"
#include "update/UpdateCheck.h"

#include <utility>

namespace tsr::ui
{
namespace
{
constexpr int progressTickMs = 100;

// Indexed by Key, as is keyPrimary below, so all three must keep the same order and length:
// keyNames[installKey] is entry 4, "INSTALL", and keyPrimary[4] is true.
const char* const keyNames[] = {"DOWNLOAD", "SKIP THIS VERSION", "CLOSE", "CANCEL", "INSTALL", "SHOW FILE", "TRY AGAIN"};
constexpr bool keyPrimary[] = {true, false, false, false, true, false, true};

/** The downloaded installer the manager names; none for an empty or relative path. */
juce::File downloadedInstaller (const UpdateManager& manager)
{
    const auto path = manager.getDownloadedFile();
    // The path is tested first because juce::File expects an absolute one. The empty File returned
    // otherwise fails existsAsFile(), which is how callers notice that there is nothing to open.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

UpdateOverlay::UpdateOverlay (UpdateManager& m, const platform::DesktopShell& desktop)
    : PaperWindow ("UPDATE"), manager (m), shell (desktop)
{
    setWantsKeyboardFocus (true);

    notesBox.setMultiLine (true, true);
    notesBox.setReadOnly (true);
    notesBox.setCaretVisible (false);
    notesBox.setScrollbarsShown (true);
    notesBox.setScrollBarThickness (10);
    stylePaperEditor (notesBox, 13.0f);
    notesBox.setJustification (juce::Justification::topLeft);
    notesBox.setIndents (14, 10);
    notesBox.setFont (FontSet::font (3, 13.0f));
    // scrollLook is declared after notesBox and so is destroyed before it; the destructor has to
    // detach it from the box first.
    notesBox.setLookAndFeel (&scrollLook);
    // Added hidden, like the keys below; refresh() decides what becomes visible.
    addChildComponent (notesBox);

    for (int i = 0; i < numKeys; ++i)
    {
        keys[(size_t)i] = std::make_unique<PaperButton> (keyNames[i], keyPrimary[i]);
        addChildComponent (*keys[(size_t)i]);
    }

    getKey (downloadKey).onClick = [this] { manager.download(); };
    getKey (skipKey).onClick = [this] { skipThisVersion(); };
    getKey (closeKey).onClick = [this] { dismiss(); };
    getKey (cancelKey).onClick = [this] { manager.cancelDownload(); };
    getKey (installKey).onClick = [this] { install(); };
    getKey (showFileKey).onClick = [this] { showFile(); };
    getKey (tryAgainKey).onClick = [this] { manager.download(); };

    manager.addChangeListener (this);
}

UpdateOverlay::~UpdateOverlay()
{
    manager.removeChangeListener (this);
    // The tick captures a plain this, so it must end before the members it reads are gone.
    progressTicker.reset();
    notesBox.setLookAndFeel (nullptr);
    for (auto& key : keys)
        key.reset();
}

// Pure function of its arguments. CLOSE and CANCEL exclude each other, so one way out is always
// shown. For example, downloaded with the setup open gives CLOSE and SHOW FILE only, because
// INSTALL also needs the setup not open and no check running.
std::array<bool, UpdateOverlay::numKeys> UpdateOverlay::keysShownFor (UpdateStatus status, bool setupOpenNow,
                                                                      bool checkingInstaller)
{
    std::array<bool, numKeys> shown{};
    shown[downloadKey] = status == UpdateStatus::available;
    shown[skipKey] = status == UpdateStatus::available;
    shown[closeKey] = status != UpdateStatus::downloading;
    shown[cancelKey] = status == UpdateStatus::downloading;
    shown[installKey] = status == UpdateStatus::downloaded && !setupOpenNow && !checkingInstaller;
    shown[showFileKey] = status == UpdateStatus::downloaded;
    shown[tryAgainKey] = status == UpdateStatus::failed;
    return shown;
}

juce::String UpdateOverlay::megabytesText (juce::int64 bytes)
{
    // The cast comes before the division to keep the fraction: 1,572,864 bytes give "1.5", where
    // integer division would give 1.
    return juce::String ((double)bytes / 1048576.0, 1);
}

juce::String UpdateOverlay::versionLine (const UpdateInfo& release)
{
    // A release date shorter than 10 characters is used whole, and an empty one leaves a blank
    // after "released".
    return "ovrix Tessara " + release.version + "   |   released " + release.released.substring (0, 10) +
           "   |   you have " + runningVersion;
}

void UpdateOverlay::open()
{
    setupOpen = false;
    // Must come before refresh(), since followProgress() starts no ticker for an invisible
    // overlay. A download already running when the dialog opens gets its moving bar this way.
    setVisible (true);
    toFront (false);
    refresh();
    // Visible is not enough for the focus: isShowing() also requires the parents to be on screen,
    // and JUCE expects that of a component that grabs the keyboard.
    if (isShowing())
        grabKeyboardFocus();
}

void UpdateOverlay::refresh()
{
    const auto status = manager.getStatus();
    const auto release = manager.getInfo();

    notesBox.setText (release.notes.isEmpty() ? juce::String ("No notes for this version.") : release.notes,
                      juce::dontSendNotification);
    notesBox.setVisible (true);

    const auto checking = manager.isCheckingInstaller();
    const auto shown = keysShownFor (status, setupOpen, checking);
    for (int i = 0; i < numKeys; ++i)
        keys[(size_t)i]->setVisible (shown[(size_t)i]);

    // Checking counts as advancing too, because the check's progress is read through the same
    // getProgress().
    followProgress (status == UpdateStatus::downloading || checking);
    // Called directly because the bounds have not changed, so JUCE would not call it by itself.
    resized();
    repaint();
}

void UpdateOverlay::followProgress (bool advancing)
{
    if (!advancing || !isVisible())
    {
        progressTicker.reset();
        return;
    }
    // A refresh during a running download keeps the present ticker, so its rhythm and
    // paintedProgress are not reset.
    if (progressTicker != nullptr)
        return;
    // Lies outside the 0 to 1 range of the bar, so the first tick sees a difference and repaints
    // even at progress 0.
    paintedProgress = -1.0;
    progressTicker = EditorEnvironment::current().startTicker (progressTickMs,
                                                               [this]
                                                               {
                                                                   // Only a moved bar is worth a repaint.
                                                                   const auto p = manager.getProgress();
                                                                   if (p != paintedProgress)
                                                                   {
                                                                       paintedProgress = p;
                                                                       repaint (statusArea);
                                                                   }
                                                               });
}

void UpdateOverlay::visibilityChanged()
{
    // CLOSE, Escape, a click beside the sheet and SKIP all hide the overlay, so clearing the flag
    // here covers each of them. An installer check may still finish afterwards, but its callback
    // finds awaitingCheck false.
    if (!isVisible())
    {
        progressTicker.reset();
        awaitingCheck = false;
    }
}

void UpdateOverlay::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (isVisible())
        refresh();
}

void UpdateOverlay::resized()
{
    PaperWindow::resized();
    const auto c = getContent();
    const int x = c.getX(), y = c.getY(), w = c.getWidth(), h = c.getHeight();
    const int keysY = y + h - 40;

    // The bands are measured from both ends of the content. With h = 500 the notes run from 102 to
    // 330, the status area from 336 to 428 and the keys from 460 to 500. Below h = 272 the notes
    // get height 0 instead of a negative one.
    notesBox.setBounds (x, y + 102, w, std::max (0, h - 272));
    statusArea = {x, y + h - 164, w, 92};
    // These three share one place because each belongs to a different status, as does CANCEL
    // below. SKIP and SHOW FILE share the second place, 214 being the 200 width plus a gap of 14.
    for (auto key : {downloadKey, installKey, tryAgainKey})
        getKey (key).setBounds (x, keysY, 200, 40);
    getKey (cancelKey).setBounds (x, keysY, 160, 40);
    getKey (skipKey).setBounds (x + 214, keysY, 240, 40);
    getKey (showFileKey).setBounds (x + 214, keysY, 180, 40);
    getKey (closeKey).setBounds (x + w - 150, keysY, 150, 40);
}

void UpdateOverlay::paint (juce::Graphics& g)
{
    PaperWindow::paint (g);

    const auto release = manager.getInfo();
    const auto status = manager.getStatus();
    const auto c = getContent().toFloat();

    const float headingHeight = drawPaperHeading (g, c.withHeight (40.0f), "01",
                                                  status == UpdateStatus::downloaded ? "Ready to install"
                                                                                     : "Update available");
    const float lineTop = c.getY() + headingHeight + 6.0f;

    g.setColour (paper::ink);
    g.setFont (FontSet::font (4, 14.0f));
    g.drawText (versionLine (release), juce::Rectangle<float> (c.getX(), lineTop, c.getWidth(), 22.0f),
                juce::Justification::centredLeft, true);

    g.setFont (paperHeadingFont (11.0f));
    g.drawText ("WHAT'S NEW", juce::Rectangle<float> (c.getX(), lineTop + 32.0f, c.getWidth(), 16.0f),
                juce::Justification::centredLeft, true);

    paintStatus (g, status, release);
}

UpdateOverlay::StatusMessage UpdateOverlay::describeStatus (UpdateStatus status, bool setupOpenNow,
                                                           const juce::String& error, juce::int64 installerBytes,
                                                           bool checkingInstaller)
{
    const auto megabytes = megabytesText (installerBytes);
    // Tested before the switch so that a running check wins over the setup text and over an error
    // left from an earlier try.
    if (status == UpdateStatus::downloaded && checkingInstaller)
        return {StatusMessage::progress, "Checking the installer (" + megabytes + " MB)...", 1.0f};
    switch (status)
    {
        case UpdateStatus::downloading:
            return {StatusMessage::progress, "Downloading the installer (" + megabytes + " MB)...", 1.0f};
        case UpdateStatus::downloaded:
            if (setupOpenNow)
                return {StatusMessage::paragraph,
                        "The setup is open. If your DAW is running, save your project and close it (and the "
                        "standalone app) before you press UPDATE in the setup.",
                        1.0f};
            // A start that failed says so here, where INSTALL and SHOW FILE stay for another try.
            if (error.isNotEmpty())
                return {StatusMessage::note, error, 1.0f};
            return {StatusMessage::paragraph,
                    "The installer is downloaded and checked. Save your project, close your DAW and the standalone "
                    "app, then press INSTALL. The setup updates ovrix Tessara and keeps your settings and projects.",
                    1.0f};
        case UpdateStatus::failed:
            return {StatusMessage::note, error, 1.0f};
        // Covers available and any status without its own case, such as idle after a skip.
        default:
            return {StatusMessage::paragraph,
                    "DOWNLOAD fetches the installer (" + megabytes + " MB) and checks it. Nothing changes until you "
                    "install it.",
                    0.75f};
    }
}

void UpdateOverlay::paintStatus (juce::Graphics& g, UpdateStatus status, const UpdateInfo& release)
{
    const auto message =
        describeStatus (status, setupOpen, manager.getError(), release.size, manager.isCheckingInstaller());
    const auto area = statusArea.toFloat();
    switch (message.style)
    {
        case StatusMessage::progress:
            paintProgress (g, message.text);
            break;
        case StatusMessage::note:
            drawPaperNote (g, area, message.text, true);
            break;
        case StatusMessage::paragraph:
            drawParagraph (g, message.text, area, 13.0f, message.alpha);
            break;
    }
}

void UpdateOverlay::paintProgress (juce::Graphics& g, const juce::String& line)
{
    const auto area = statusArea.toFloat();
    drawParagraph (g, line, area.withHeight (20.0f), 13.0f, 1.0f);
    // Clamped so that a value outside 0 to 1 can neither overrun the frame nor print a percentage
    // beyond 0 to 100.
    const auto p = juce::jlimit (0.0, 1.0, manager.getProgress());
    g.setColour (paper::ink);
    g.drawRect (juce::Rectangle<float> (area.getX(), area.getY() + 30.0f, area.getWidth(), 18.0f), 2.0f);
    // Inset by 4 on each side of the frame: 2 for its line and 2 of gap. In an area 408 wide, half
    // progress fills 200 of the 400 available.
    g.fillRect (juce::Rectangle<float> (area.getX() + 4.0f, area.getY() + 34.0f, (area.getWidth() - 8.0f) * (float)p,
                                        10.0f));
    g.setFont (paperHeadingFont (11.0f));
    g.drawText (juce::String (juce::roundToInt (p * 100.0)) + " %",
                juce::Rectangle<float> (area.getX(), area.getY() + 54.0f, area.getWidth(), 18.0f),
                juce::Justification::centredRight, true);
}

bool UpdateOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
        dismiss();
    // Nothing reaches the instrument while the dialog has the focus.
    return true;
}

void UpdateOverlay::mouseDown (const juce::MouseEvent& e)
{
    // During a download a stray click beside the sheet is ignored; stopping takes CANCEL or
    // Escape. During a check the click does close the dialog, which also gives up the start.
    if (getSheet().contains (e.getPosition()) || manager.getStatus() == UpdateStatus::downloading)
        return;
    setVisible (false);
}

void UpdateOverlay::dismiss()
{
    // Closing the dialog leaves no download running behind it.
    if (manager.getStatus() == UpdateStatus::downloading)
        manager.cancelDownload();
    setVisible (false);
}

void UpdateOverlay::skipThisVersion()
{
    UpdateManager::writeSkippedVersion (manager.getInfo().version);
    manager.setStatus (UpdateStatus::idle);
    setVisible (false);
}

void UpdateOverlay::install()
{
    const auto installer = downloadedInstaller (manager);
    // With the status changed or the file gone, nothing is checked or started; the refresh shows
    // the manager's present state.
    if (manager.getStatus() != UpdateStatus::downloaded || !installer.existsAsFile())
    {
        setupOpen = false;
        refresh();
        return;
    }

    // The installer may have lain in its folder for days since its download was verified:
    // only a file that still matches the signed release is started. Hashing it takes a while
    // for a large file, so it runs on the manager's worker and the dialog shows its progress.
    // A user who closes the dialog meanwhile has said no: the answer then starts nothing.
    awaitingCheck = true;
    // The callback holds the same File that was on disk at the press, so the path is not read
    // again later. SafePointer turns null if the overlay is deleted while the worker runs.
    const auto asked = manager.checkInstaller (
        [safe = juce::Component::SafePointer<UpdateOverlay> (this), installer] (bool matches)
        {
            // The null test must stay first, since the exchange reads through the pointer. The
            // exchange also uses up the wait, so one press leads to at most one start.
            if (auto* overlay = safe.getComponent();
                overlay != nullptr && std::exchange (overlay->awaitingCheck, false))
                overlay->startCheckedInstaller (installer, matches);
        });
    // A refused request leaves no wait behind.
    awaitingCheck = asked;
    if (asked)
        refresh();
}

void UpdateOverlay::startCheckedInstaller (const juce::File& installer, bool matches)
{
    if (!matches)
    {
        // Set before the status, so the text is ready when failed is painted. That status also
        // swaps INSTALL for TRY AGAIN.
        manager.setError ("The installer has changed since it was downloaded and checked, so it was not started. "
                          "Press TRY AGAIN to download it again.");
        manager.setStatus (UpdateStatus::failed);
        setupOpen = false;
        refresh();
        return;
    }

    if (shell.startProgram (installer))
    {
        // Clears the message of an earlier failed start; otherwise it would come back once open()
        // resets setupOpen.
        manager.setError ({});
        setupOpen = true;
        refresh();
        return;
    }
    // The status stays downloaded, so describeStatus() shows this text as a note and INSTALL
    // remains for another try.
    manager.setError ("The installer could not be started. Open it yourself: " + installer.getFullPathName());
    setupOpen = false;
    refresh();
}

void UpdateOverlay::showFile()
{
    const auto installer = downloadedInstaller (manager);
    if (installer.existsAsFile())
        shell.showInFolder (installer);
}

} // namespace tsr::ui
