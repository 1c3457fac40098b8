#pragma once

#include "SetupSystem.h"
#include "SetupTexts.h"
#include "SetupWidgets.h"
#include "setup/Engine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace ovrix::setup
{

/** The installer's whole window content, 780 by 500: ten pages, one shown at a time, that
    collect what an operation needs, run it on a worker thread of its own with progress, and
    show its result or its error. It does no file, registry or shortcut work itself: that is
    the engine's; it only opens the manual, through the system layer.

    Threads: everything runs on the message thread except the operation. The worker writes
    `progress` (atomic) and `status` (under `statusLock`) and hands its result back through
    MessageManager::callAsync, guarded by a safe pointer. The component waits for a running
    worker before it goes, so the worker's progress reports never reach a freed component:
    the worker's last touch of the component is the signal of its finished event, and the
    destructor always waits for that event (signalled while no worker runs). The application
    defers a quit until the operation has ended (requestQuit), and the completion that ends
    it may run before the worker has let go. */
class SetupComponent final : public juce::Component, private juce::Timer
{
public:
    SetupComponent (Engine& engine, SetupSystem& system, std::function<void()> onClose);
    ~SetupComponent() override;

    void show (Page page);

    /** Shows the page of that `--page` name, with demo data where the page needs an
        installation (for pictures only: no operation runs on demo data). An unknown name
        changes nothing. */
    void showPageByName (const juce::String& name);

    /** The page the uninstall entry opens: "uninstall" for what the records say is installed. */
    void showUninstallEntryPage();

    /** A quit request from outside (the system, the window's close request): true when the
        program may end now; while an operation runs it ends once the operation has. */
    bool requestQuit();

    /** Starts a worker thread with the task; false when none could be started. */
    using WorkerStarter = std::function<bool (std::function<void()> task)>;
    void setWorkerStarter (WorkerStarter starter) { startWorker = std::move (starter); }

    /** Seams for a test that holds the worker where a quit would take the window away: at the
        end of its operation, after it posted the completion and before it lets go.
        `workerLettingGo` runs on the worker right there; `waitingForWorker` runs on the thread
        that destroys the component, right before it waits for the worker. */
    struct WorkerEndSeams
    {
        std::function<void()> workerLettingGo;
        std::function<void()> waitingForWorker;
    };
    void setWorkerEndSeams (WorkerEndSeams seams) { workerEndSeams = std::move (seams); }

    Page currentPage() const noexcept { return page; }
    bool isRunning() const noexcept { return running; }
    const juce::String& getResultText() const noexcept { return resultText; }
    const juce::String& getErrorText() const noexcept { return errorText; }
    const InstallState& getInstallation() const noexcept { return installation; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    void timerCallback() override;
    void run (Op op);
    void complete (const juce::String& error, Op finished, const InstallOptions& options,
                   const juce::StringArray& bundles);
    void openManual();
    juce::String statusText() const;

    void paintSidebar (juce::Graphics& g);
    void paintWelcome (juce::Graphics& g);
    void paintPage (juce::Graphics& g);
    void paintProgress (juce::Graphics& g);

    Engine& engine;
    SetupSystem& system;
    InstallState installation;
    std::function<void()> onClose;
    Page page = Page::welcome;
    Op op = Op::install;
    bool running = false;
    std::atomic<float> progress { 0.0f };
    juce::CriticalSection statusLock;
    juce::String status;
    juce::String resultText;
    juce::String errorText;
    juce::ComponentDragger dragger;

    widgets::Button backButton { "BACK", false };
    widgets::Button nextButton { "NEXT", true };
    widgets::Button cancelButton { "CANCEL", false };
    widgets::Button closeButton { "X", false };
    widgets::Button manualButton { "OPEN THE MANUAL", false };
    widgets::Button updateButton { "UPDATE", true };
    widgets::Button repairButton { "REPAIR", false };
    widgets::Button resetButton { "RESET TO DEFAULTS", false };
    widgets::Button moveButton { "CHANGE LOCATION", false };
    widgets::Button uninstallButton { "UNINSTALL", false };
    widgets::Check acceptBox { "I accept the licence terms" };
    widgets::Check standaloneBox { "Standalone app (runs without a DAW)" };
    widgets::Check startMenuBox { "Start menu shortcuts" };
    widgets::Check desktopBox { "Desktop shortcut" };
    widgets::Check resetAudioBox { "Standalone audio settings (device, sample rate, buffer)" };
    widgets::Check resetProfilesBox { "Saved controller profiles (your MIDI mappings)" };
    widgets::Check removeUserDataBox { "Also remove my settings (audio setup, controller profiles)" };
    widgets::FolderRow appFolderRow { "Program folder (app, manual, licences)" };
    widgets::FolderRow vst3FolderRow { "VST3 plug-in folder" };
    juce::TextEditor licenceView;

    juce::StringArray oldBundles;
    /** The payload's unpacked size for "options", read once: the archive does not change. */
    juce::int64 payloadSize = 0;
    /** Demo data shown for a picture; no operation runs on it. */
    bool showsDemoData = false;
    /** A quit asked for while an operation ran: it ends the program at the completion. */
    bool quitPending = false;

    WorkerStarter startWorker;
    WorkerEndSeams workerEndSeams;
    /** Signalled whenever no worker uses the component: reset when one starts, signalled as
        its very last touch of the component. */
    juce::WaitableEvent workerFinished { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupComponent)
};

} // namespace ovrix::setup
