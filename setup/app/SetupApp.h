#pragma once

#include "SetupComponent.h"
#include "SetupStartup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovrix::setup
{

/** The borderless window that holds the installer's pages: no title bar, no frame controls,
    not resizable, centred at the pages' size. */
class SetupWindow final : public juce::DocumentWindow
{
public:
    SetupWindow (Engine& engine, SetupSystem& system);

    SetupComponent& pages() const;

    /** The close request (Alt+F4 and the like) is a quit request like any other. */
    void closeButtonPressed() override;

    /** No frame: the pages fill the window to its edges. */
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    juce::BorderSize<int> getContentComponentBorder() override { return {}; }
};

/** The setup program "ovrix Tessara Setup": silent operations, a page snapshot, or the
    installer window, as the command line says (SetupStartup). */
class SetupApp final : public juce::JUCEApplication
{
public:
    SetupApp();
    ~SetupApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** While an operation runs, the quit waits for its end: the window, the engine and the
        worker's task must outlive it. */
    void systemRequestedQuit() override;

private:
    std::unique_ptr<SetupSystem> system;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SetupWindow> window;
};

} // namespace ovrix::setup
