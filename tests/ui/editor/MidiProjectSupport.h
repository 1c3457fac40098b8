#pragma once

#include "EditorTestSupport.h"
#include "support/TempFolder.h"
#include "platform/PlatformPaths.h"

namespace tsr::test
{

/** RecordingServices that keep the answer function of the last question, so a test can answer
    it as the user would. */
struct AnsweringServices : RecordingServices
{
    using RecordingServices::RecordingServices;

    void ask (const juce::String& title, const juce::String& message, const juce::StringArray& choices,
              std::function<void (int)> onChoice) override
    {
        RecordingServices::ask (title, message, choices, nullptr);
        lastMessage = message;
        answer = std::move (onChoice);
    }

    /** Answers the last question with this choice, once. */
    void reply (int choice)
    {
        auto pending = std::move (answer);
        answer = nullptr;
        if (pending != nullptr)
            pending (choice);
    }

    juce::String lastMessage;
    std::function<void (int)> answer;
};

/** The user folders (data, documents, temporary) moved into a fresh folder for a test's length. */
struct ScopedUserFolders
{
    ScopedUserFolders() { platform::setFolderRootForTesting (root.folder()); }
    ~ScopedUserFolders() { platform::setFolderRootForTesting ({}); }

    juce::File profiles() const { return root.file ("AppData/ovrix Tessara/Controller Profiles"); }

    TempFolder root;
};

/** A page of type P on a live processor, seen through answering services, with a fake machine
    and private user folders installed for the test's length. */
template <typename P>
struct PageFixture : ::testing::Test
{
    ScopedUserFolders folders;
    FakeEnvironment machine;
    ui::EditorEnvironment::ScopedEnvironment installed{machine};
    TSRProcessor processor;
    AnsweringServices services{processor};
    std::unique_ptr<P> panel = std::make_unique<P> (services);

    juce::String status() const { return processor.getStatus().text; }
};

/** Clicks a key as the mouse does: a toggling key changes state first, then every click
    listener hears of it, the attachments of host parameters included. */
inline void click (juce::Button& key)
{
    if (key.getClickingTogglesState())
        key.setToggleState (!key.getToggleState(), juce::sendNotification);
    else if (key.onClick != nullptr)
        key.onClick();
}

} // namespace tsr::test
