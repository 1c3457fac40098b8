/*
 * Holds the controls of all the installer's pages in one component; show() makes the current
 * page's controls visible and gives the back and next buttons their actions. run() collects the
 * choices on the message thread and hands copies to a worker, which calls the engine and posts
 * complete() back to the message thread for the result page. Meanwhile the worker leaves its
 * progress in shared fields that a timer repaints. The running flag bars a second operation and
 * delays quitting, and workerFinished tells the destructor when the worker has let go.
 */
#include "SetupComponent.h"

#include "SetupLook.h"
#include "setup/Versions.h"

#include <SetupResources.h>

namespace ovrix::setup
{
namespace
{
const juce::String incompleteFolders =
    "Choose two complete folder paths (for example C:\\Program Files\\ovrix\\ovrix Tessara).";
// The last words hold because install, move, reset and uninstall are called inside the task, which
// has not run when this is shown.
const juce::String workerNotStarted =
    "The setup could not start its work. Close it and run it again; nothing was changed.";
} // namespace

// startWorker launches a thread unless it is replaced, and returns false when none could be
// started; run() relies on that answer.
SetupComponent::SetupComponent (Engine& e, SetupSystem& s, std::function<void()> close)
    : engine (e), system (s), onClose (std::move (close)), startWorker ([] (std::function<void()> task)
                                                                        { return juce::Thread::launch (std::move (task)); })
{
    updateButton.subLabel = "Replace the program files that changed. Your settings stay.";
    repairButton.subLabel = "Install every file again, in the same folders.";
    resetButton.subLabel = "Forget the saved audio setup and profiles.";
    moveButton.subLabel = "Move the files to other folders.";
    uninstallButton.subLabel = "Remove ovrix Tessara from this computer.";
    uninstallButton.outline = true;

    standaloneBox.setToggleState (true, juce::dontSendNotification);
    startMenuBox.setToggleState (true, juce::dontSendNotification);
    resetAudioBox.setToggleState (true, juce::dontSendNotification);
    resetProfilesBox.setToggleState (true, juce::dontSendNotification);

    // Read before the rest of the set-up, because the folder fields and the first page both depend
    // on whether a copy is installed.
    installation = engine.readInstalled();
    payloadSize = engine.payloadUnpackedSize();

    appFolderRow.setName ("appFolder");
    vst3FolderRow.setName ("vst3Folder");
    licenceView.setName ("licence");

    // Added without being made visible; show() decides what appears.
    for (auto* child : std::initializer_list<juce::Component*> {
             &backButton, &nextButton, &cancelButton, &closeButton, &acceptBox, &standaloneBox, &startMenuBox,
             &desktopBox, &appFolderRow, &vst3FolderRow, &licenceView, &updateButton, &repairButton, &resetButton,
             &moveButton, &uninstallButton, &resetAudioBox, &resetProfilesBox, &removeUserDataBox, &manualButton })
        addChildComponent (child);

    // Ignored while an operation runs. Unlike requestQuit, this leaves no pending quit behind.
    const auto closeUnlessRunning = [this]
    {
        if (! running && onClose)
            onClose();
    };
    closeButton.onClick = closeUnlessRunning;
    cancelButton.onClick = closeUnlessRunning;
    acceptBox.onClick = [this] { nextButton.setEnabled (acceptBox.getToggleState()); };
    updateButton.onClick = [this] { run (Op::update); };
    repairButton.onClick = [this] { run (Op::repair); };
    resetButton.onClick = [this] { show (Page::reset); };
    // The fields are filled from the installation on each visit, so edits abandoned with BACK do
    // not come back.
    moveButton.onClick = [this]
    {
        appFolderRow.setText (installation.appDir, false);
        vst3FolderRow.setText (installation.vst3Dir, false);
        show (Page::move);
    };
    uninstallButton.onClick = [this] { show (Page::uninstall); };
    manualButton.onClick = [this] { openManual(); };

    licenceView.setMultiLine (true, true);
    licenceView.setReadOnly (true);
    licenceView.setScrollbarsShown (true);
    licenceView.setFont (brandFont (2, 14.5f));
    licenceView.setColour (juce::TextEditor::backgroundColourId, colours::ink);
    licenceView.setColour (juce::TextEditor::textColourId, colours::muted);
    licenceView.setColour (juce::TextEditor::outlineColourId, colours::line);
    licenceView.setColour (juce::ScrollBar::thumbColourId, colours::dim);
    licenceView.setIndents (12, 10);

    // The lambda is called on the spot, and the engine is asked for its defaults just when nothing
    // is installed.
    const auto folders = installation.installed ? std::pair { installation.appDir, installation.vst3Dir } : [this]
    {
        const auto defaults = engine.defaultOptions();
        return std::pair { defaults.appDir, defaults.vst3Dir };
    }();
    appFolderRow.setText (folders.first, false);
    vst3FolderRow.setText (folders.second, false);

    setSize (780, 500);

    // Given at its real size: text set into an editor without a size scrolls it away from
    // its first lines.
    licenceView.setText (juce::String::createStringFromData (SetupResources::EULA_txt, SetupResources::EULA_txtSize),
                         true);
    show (installation.installed ? Page::maintenance : Page::welcome);
    // No worker is running yet, so the event starts out signalled; otherwise closing the window
    // without running anything would hang in the destructor.
    workerFinished.signal();
}

SetupComponent::~SetupComponent()
{
    stopTimer();

    // The worker reports progress into this component: it must have let go before the
    // component's members go. A quit pending during an operation ends the program from the
    // completion the worker posted, which may run before the worker has signalled; so the
    // wait is unconditional, and returns at once when no worker ever ran.
    if (workerEndSeams.waitingForWorker)
        workerEndSeams.waitingForWorker();

    workerFinished.wait();
}

// Starts from a clean state: everything is hidden and both buttons are enabled, then the page's
// case names what it needs. A new page needs a case here, and a control missing from its list
// stays hidden.
void SetupComponent::show (Page newPage)
{
    page = newPage;

    for (auto* child : getChildren())
        child->setVisible (false);

    closeButton.setVisible (true);
    backButton.onClick = nullptr;
    nextButton.onClick = nullptr;
    backButton.setEnabled (true);
    nextButton.setEnabled (true);

    // A caption left empty hides its button further down; the progress page therefore has neither.
    juce::String back, next;
    std::function<void()> backAction, nextAction;
    std::vector<juce::Component*> shown;
    const auto closeWindow = [this]
    {
        if (onClose)
            onClose();
    };

    switch (page)
    {
        case Page::welcome:
            next = "NEXT";
            shown = { &cancelButton };
            nextAction = [this] { show (Page::licence); };
            break;
        case Page::licence:
            back = "BACK";
            next = "NEXT";
            shown = { &licenceView, &acceptBox };
            backAction = [this] { show (Page::welcome); };
            nextAction = [this] { show (Page::options); };
            break;
        case Page::options:
            back = "BACK";
            next = "INSTALL";
            shown = { &appFolderRow, &vst3FolderRow, &standaloneBox, &startMenuBox, &desktopBox };
            backAction = [this] { show (Page::licence); };
            nextAction = [this] { run (Op::install); };
            break;
        case Page::progress: break;
        case Page::done:
            next = "FINISH";
            // Reset and uninstall are left out, so the manual is offered after the operations that
            // put program files in place.
            if (op == Op::install || op == Op::update || op == Op::repair || op == Op::move)
                shown = { &manualButton };
            nextAction = closeWindow;
            break;
        case Page::maintenance:
        {
            // The captions depend on the installed version against this program's own, and the
            // update button appears only when they ask for it.
            const auto captions = maintenanceCaptions (installation.version, product::version);
            updateButton.setButtonText (captions.update);
            repairButton.setButtonText (captions.repair);
            shown = { &cancelButton, &repairButton, &resetButton, &moveButton, &uninstallButton };
            if (captions.updateVisible)
                shown.push_back (&updateButton);
            break;
        }
        case Page::reset:
            back = "BACK";
            next = "RESET";
            shown = { &resetAudioBox, &resetProfilesBox };
            backAction = [this] { show (Page::maintenance); };
            nextAction = [this] { run (Op::reset); };
            break;
        case Page::move:
            back = "BACK";
            next = "MOVE";
            shown = { &appFolderRow, &vst3FolderRow };
            backAction = [this] { show (Page::maintenance); };
            nextAction = [this] { run (Op::move); };
            break;
        case Page::uninstall:
            // With nothing installed there is no maintenance page to return to, so the button is
            // hidden.
            back = installation.installed ? "BACK" : "";
            next = "UNINSTALL";
            shown = { &removeUserDataBox };
            backAction = [this] { show (Page::maintenance); };
            nextAction = [this] { run (Op::uninstall); };
            break;
        case Page::error:
            back = "BACK";
            next = "CLOSE";
            // Leads back to where an operation can be started again: maintenance for an installed
            // copy, the options page for a first installation.
            backAction = [this] { show (installation.installed ? Page::maintenance : Page::options); };
            nextAction = closeWindow;
            break;
    }

    backButton.setButtonText (back);
    nextButton.setButtonText (next);
    backButton.setVisible (back.isNotEmpty());
    nextButton.setVisible (next.isNotEmpty());
    backButton.onClick = backAction;
    nextButton.onClick = nextAction;

    // Must come after the general enabling above, which would otherwise let the user pass the
    // licence without accepting it.
    if (page == Page::licence)
        nextButton.setEnabled (acceptBox.getToggleState());

    for (auto* child : shown)
        child->setVisible (true);

    // Called by hand because the component's size has not changed, so JUCE would not lay it out by
    // itself.
    resized();

    repaint();
}

// Fills in sample content where a page would otherwise look empty, then shows it. A name that
// matches no page changes nothing.
void SetupComponent::showPageByName (const juce::String& name)
{
    for (const auto candidate : allPages)
    {
        if (pageName (candidate) != name)
            continue;

        if (candidate == Page::maintenance || candidate == Page::reset || candidate == Page::move
            || candidate == Page::uninstall)
        {
            // Blocks run() from here on: the installation below may be made up, and no button may
            // act on it.
            showsDemoData = true;
            installation.installed = true;

            // Details already read from a real installation are kept; just the gaps are filled.
            if (installation.version.isEmpty())
                installation.version = "1.0.0";

            if (installation.appDir.isEmpty())
            {
                const auto defaults = engine.defaultOptions();
                installation.appDir = defaults.appDir;
                installation.vst3Dir = defaults.vst3Dir;
                installation.standalone = defaults.standalone;
                installation.startMenu = defaults.startMenu;
                installation.desktop = defaults.desktop;
            }
        }

        if (candidate == Page::done)
            resultText = juce::String ("ovrix Tessara ") + product::version
                         + " is installed.\n\nPlug-in: C:\\Program Files\\Common Files\\VST3\\ovrix Tessara.vst3\n"
                           "Program, manual and licences: C:\\Program Files\\ovrix\\ovrix Tessara\n\n"
                           "In FL Studio: Options > Manage plugins > Find more plugins.";

        if (candidate == Page::error)
            errorText = "ovrix Tessara is in use. Close your DAW (FL Studio or any other host) and the standalone app, "
                        "then try again.";

        if (candidate == Page::progress)
        {
            progress = 0.42f;
            const juce::ScopedLock lock (statusLock);
            status = "VST3/ovrix Tessara.vst3/Contents/x86_64-win/ovrix Tessara.vst3";
        }

        show (candidate);

        // Done after show(), which sets the button from the box. Ticking without a notification
        // does not call the box's onClick, so the button is enabled separately.
        if (candidate == Page::licence)
        {
            acceptBox.setToggleState (true, juce::dontSendNotification);
            nextButton.setEnabled (true);
        }

        return;
    }
}

void SetupComponent::showUninstallEntryPage()
{
    // The uninstall entry acts on the records alone: with nothing installed the page offers
    // no way back and its UNINSTALL reports that nothing is installed.
    show (Page::uninstall);
}

// False means "not now": the request is remembered, and complete() closes the program once the
// operation has ended.
bool SetupComponent::requestQuit()
{
    if (! running)
        return true;

    quitPending = true;
    return false;
}

// Runs on the message thread and returns as soon as the worker is started. Install and move take
// their options from the page; the others use those of the installation as last read.
void SetupComponent::run (Op newOp)
{
    if (running || showsDemoData)
        return;

    op = newOp;
    InstallOptions options;

    if (op == Op::install || op == Op::move)
    {
        options.appDir = appFolderRow.folder();
        options.vst3Dir = vst3FolderRow.folder();
        options.standalone = standaloneBox.getToggleState();
        options.startMenu = startMenuBox.getToggleState();
        options.desktop = desktopBox.getToggleState();

        // Checked before running is set, so the error page appears with no operation begun and
        // BACK works at once.
        if (! appFolderRow.isValid() || ! vst3FolderRow.isValid())
        {
            errorText = incompleteFolders;
            show (Page::error);
            return;
        }
    }
    else
    {
        options = installation.options();
    }

    // Looked up before the work starts and carried through to complete(), so the result text
    // speaks of the state the operation found.
    oldBundles = engine.findOldBundles (options);
    running = true;
    progress = 0.0f;
    show (Page::progress);
    startTimer (50);

    // Has to precede the start: a quick worker could signal first, and a later reset would wipe
    // that out and leave the destructor waiting forever.
    workerFinished.reset();

    // The choices are captured by value, so the worker does not read the check boxes or the
    // installation while the message thread may use them.
    const auto task = [this, safe = juce::Component::SafePointer<SetupComponent> (this), operation = op, options,
                       audio = resetAudioBox.getToggleState(), profiles = resetProfilesBox.getToggleState(),
                       userData = removeUserDataBox.getToggleState(), state = installation, bundles = oldBundles,
                       lettingGo = workerEndSeams.workerLettingGo]
    {
        // Called from the worker, so it stores values and leaves the drawing to the timer; the
        // lock keeps statusText() from reading the string half-written.
        const ProgressCallback report = [this] (float fraction, const juce::String& text)
        {
            progress = fraction;
            const juce::ScopedLock lock (statusLock);
            status = text;
        };

        juce::String error;

        switch (operation)
        {
            case Op::install:
            case Op::update:
            case Op::repair: error = engine.install (options, state, report); break;
            case Op::move: error = engine.move (state, options, report); break;
            case Op::reset: error = engine.reset (audio, profiles); break;
            case Op::uninstall: error = engine.uninstall (state, userData, report); break;
        }

        // Components may be changed on the message thread only. The safe pointer is looked up
        // there too, so a completion that arrives after the component has gone does nothing.
        juce::MessageManager::callAsync ([safe, error, operation, options, bundles]
                                         {
                                             if (auto* component = safe.getComponent())
                                                 component->complete (error, operation, options, bundles);
                                         });

        if (lettingGo)
            lettingGo();

        // The last touch of the component: from here on the destructor may free it, so
        // nothing after this line may reach it.
        workerFinished.signal();
    };

    if (! startWorker (task))
    {
        // No task will signal the event reset above, so it is done here; complete() then ends the
        // operation as a failed one.
        workerFinished.signal();
        complete (workerNotStarted, op, options, oldBundles);
    }
}

// Called on the message thread, for a finished worker and for one that could not start. An empty
// error means success.
void SetupComponent::complete (const juce::String& error, Op finished, const InstallOptions& options,
                               const juce::StringArray& bundles)
{
    running = false;
    stopTimer();

    if (error.isNotEmpty())
    {
        errorText = error;
        show (Page::error);
    }
    else
    {
        // The qualified name is needed because the member resultText hides the free function of
        // the same name.
        resultText =
            setup::resultText (finished, product::version, options.appDir, options.vst3Dir, ! bundles.isEmpty());
        // Read again so that the maintenance page and later operations work from what is installed
        // now; after an uninstall that may be nothing.
        installation = engine.readInstalled();
        show (Page::done);
    }

    // Comes last, after running is cleared and the result page is set: this is the quit that
    // requestQuit put off.
    if (quitPending && onClose)
        onClose();
}

void SetupComponent::openManual()
{
    // Asks the engine afresh and falls back to the folder in the field when no installation is
    // recorded.
    const auto current = engine.readInstalled();
    const auto base = current.installed ? current.appDir : appFolderRow.folder();

    // An empty or relative folder would send the search to a place that depends on the working
    // folder.
    if (base.isEmpty() || ! juce::File::isAbsolutePath (base))
        return;

    // Looks in the Manual folder itself, not below it, and opens each PDF found; a missing folder
    // opens nothing.
    for (const auto& manual :
         juce::File (base).getChildFile ("Manual").findChildFiles (juce::File::findFiles, false, "*.pdf"))
        if (manual.existsAsFile())
            system.openForUser (manual);
}

juce::String SetupComponent::statusText() const
{
    // Returns a copy made under the lock, so the caller can use it while the worker writes the
    // next one.
    const juce::ScopedLock lock (statusLock);
    return status;
}

// Runs every 50 ms during an operation, about 20 repaints a second, however often the worker
// reports.
void SetupComponent::timerCallback() { repaint(); }

// The window has no title bar to grab, so a press on the page starts moving the whole window. The
// event is converted because the dragger expects positions relative to the component it moves.
void SetupComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        dragger.startDraggingComponent (top, e.getEventRelativeTo (top));
}

// Continues from the grab point mouseDown recorded; the null constrainer sets no limits on where
// the window may go.
void SetupComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        dragger.dragComponent (top, e.getEventRelativeTo (top), nullptr);
}

} // namespace ovrix::setup
