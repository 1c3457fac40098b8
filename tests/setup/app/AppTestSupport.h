#pragma once

#include "../SetupTestSupport.h"
#include "setup/app/SetupComponent.h"
#include "setup/app/SetupStartup.h"
#include "setup/app/SetupSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <memory>
#include <vector>

namespace ovrix::setup::test
{

/** The system layer as a test wants it: rights, starts and outcomes chosen by the test, and
    every call recorded. Files are copied and made for real. */
class FakeSystem final : public SetupSystem
{
public:
    struct Start
    {
        juce::File program;
        juce::String parameters;
        bool elevated = false;
    };

    bool elevated = true;
    Outcome elevatedOutcome { Outcome::Kind::finished, 0 };
    bool startSucceeds = true;
    juce::File program;
    juce::File temporary;
    /** Runs after each copy, as another program of the user could. */
    std::function<void (const juce::File& copy)> afterCopy;

    std::vector<Start> starts;
    juce::StringArray deletedAtRestart;
    juce::StringArray warnings;
    juce::StringArray opened;
    bool openSucceeds = true;

    juce::StringArray commandLineArguments() override { return {}; }
    bool isElevated() override { return elevated; }

    Outcome runElevatedAndWait (const juce::File& p, const juce::String& parameters) override
    {
        starts.push_back ({ p, parameters, true });
        return elevatedOutcome;
    }

    bool start (const juce::File& p, const juce::String& parameters) override
    {
        starts.push_back ({ p, parameters, false });
        return startSucceeds;
    }

    bool copyFile (const juce::File& source, const juce::File& destination) override
    {
        const auto copied = source.copyFileTo (destination);

        if (copied && afterCopy)
            afterCopy (destination);

        return copied;
    }

    juce::File runningProgram() override { return program; }
    juce::File temporaryFolder() override { return temporary; }

    bool createPrivateFolder (const juce::File& folder) override
    {
        return ! folder.exists() && SetupSystem::native()->createPrivateFolder (folder);
    }

    bool deleteAtRestart (const juce::File& file) override
    {
        deletedAtRestart.add (file.getFullPathName());
        return true;
    }

    void showWarning (const juce::String& title, const juce::String& text) override { warnings.add (title + ": " + text); }

    bool openForUser (const juce::File& document) override
    {
        opened.add (document.getFullPathName());
        return openSucceeds;
    }
};

/** A test root with a test payload (SetupRoot), a fake system whose running program is the
    setup stand-in outside the root and whose temporary folder lies outside the root too, and
    the start-up with an engine factory on the same root and payload.

        temp/
          root/             the test root
          source/ovrix Tessara Setup.exe
          system temp/      the fake system's temporary folder */
class AppRoot
{
public:
    AppRoot();

    SetupRoot setup;
    FakeSystem system;

    /** A new engine in test mode on the root (or in normal mode for an empty root). */
    std::unique_ptr<Engine> makeEngine (const juce::String& testRoot) const;

    /** Runs the start-up with the arguments; the engine it made stays in `startup`. */
    StartupOutcome start (const juce::StringArray& arguments);

    /** Arguments that put the program in test mode on this root, followed by the others. */
    juce::StringArray testArguments (const juce::StringArray& others) const;

    std::unique_ptr<SetupStartup> startup;
};

/** The child of the component with that name (buttons are named after their first caption). */
template <typename Type = juce::Component>
Type& control (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            if (auto* typed = dynamic_cast<Type*> (child))
                return *typed;

    throw std::runtime_error (("no control named " + name).toStdString());
}

/** Clicks a button as the user would and delivers the messages it posts. */
void click (juce::Component& parent, const juce::String& name);

/** Pumps the message loop until the component's operation has ended (a generous bound, only
    a deadline). */
bool waitForOperation (SetupComponent& component);

} // namespace ovrix::setup::test
