/*
 * Ties the setup program's life to JUCE's: start-up decides between a silent exit code and the
 * window, and quit requests go through the pages first. The window's pages use the engine and the
 * system by reference, so both must outlive the window.
 */
#include "SetupApp.h"

#include "SetupLook.h"

namespace ovrix::setup
{

SetupWindow::SetupWindow (Engine& engine, SetupSystem& system)
    : juce::DocumentWindow ("ovrix Tessara Setup", colours::backdrop, 0, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    // The window owns the pages and takes their size here, which the centring below relies on.
    setContentOwned (new SetupComponent (engine, system,
                                         [] { juce::JUCEApplicationBase::quit(); }),
                     true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

SetupComponent& SetupWindow::pages() const { return *static_cast<SetupComponent*> (getContentComponent()); }

void SetupWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

SetupApp::SetupApp() = default;

SetupApp::~SetupApp()
{
    // The window goes first: its pages wait for a running worker, and that worker still uses the
    // engine.
    window.reset();
    engine.reset();
}

const juce::String SetupApp::getApplicationName() { return "ovrix Tessara Setup"; }

const juce::String SetupApp::getApplicationVersion() { return product::version; }

void SetupApp::initialise (const juce::String&)
{
    system = SetupSystem::native();
    SetupStartup startup (*system, [] (const juce::String& testRoot) { return std::make_unique<Engine> (testRoot); });
    const auto outcome = startup.run (system->commandLineArguments());
    // Taken over before the outcome is acted on, since the window below needs an engine that
    // outlives the local startup object.
    engine = std::move (startup.engine);

    if (! outcome.openWindow)
    {
        setApplicationReturnValue (outcome.exitCode);
        quit();
        return;
    }

    window = std::make_unique<SetupWindow> (*engine, *system);

    if (outcome.uninstallPage)
        window->pages().showUninstallEntryPage();
}

void SetupApp::shutdown()
{
    window.reset();
    engine.reset();
}

void SetupApp::systemRequestedQuit()
{
    // A refused request is not lost: the pages remember it and quit when the operation completes.
    if (window != nullptr && ! window->pages().requestQuit())
        return;

    quit();
}

} // namespace ovrix::setup
