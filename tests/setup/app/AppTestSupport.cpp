#include "AppTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace ovrix::setup::test
{

AppRoot::AppRoot()
{
    system.program = setup.setupProgram();
    system.temporary = setup.tempFolder().getChildFile ("system temp");
    system.temporary.createDirectory();
}

std::unique_ptr<Engine> AppRoot::makeEngine (const juce::String& testRoot) const
{
    return std::make_unique<Engine> (testRoot, Payload::fromMemory (buildZip (shippedEntries())), system.program);
}

StartupOutcome AppRoot::start (const juce::StringArray& arguments)
{
    // The factory captures this object, so the start-up must not outlive it.
    startup = std::make_unique<SetupStartup> (system, [this] (const juce::String& testRoot) { return makeEngine (testRoot); });
    return startup->run (arguments);
}

juce::StringArray AppRoot::testArguments (const juce::StringArray& others) const
{
    juce::StringArray arguments { "--test-root", setup.root().getFullPathName() };
    arguments.addArray (others);
    return arguments;
}

void click (juce::Component& parent, const juce::String& name)
{
    auto& button = control<juce::Button> (parent, name);
    ASSERT_TRUE (button.isVisible()) << name;
    ASSERT_TRUE (button.isEnabled()) << name;
    // The click is delivered as a posted message, so the button's action runs only when the
    // messages are pumped.
    button.triggerClick();
    tsr::test::runPostedMessages();
}

bool waitForOperation (SetupComponent& component)
{
    return tsr::test::pumpMessagesUntil ([&component] { return ! component.isRunning(); }, 120000);
}

} // namespace ovrix::setup::test
