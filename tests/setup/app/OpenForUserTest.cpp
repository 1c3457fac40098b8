// Outside Windows the system layer hands a document to the desktop's opener (xdg-open) as one
// argument, through no shell: the manual's path comes from a folder the user chose, and a
// blank, a quote, a semicolon or a dollar in it must reach the opener as it is, running
// nothing else.
//
//     openForUser ("<root>/Apps; it's $HOME/Manual/Tessara Manual.pdf")
//         --> <root>/bin/xdg-open (first on PATH), which writes its arguments, one a line

#include "setup/SetupTestSupport.h"
#include "setup/app/SetupSystem.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <cstdlib>

namespace ovrix::setup::test
{
namespace
{
TEST (OpenForUser, HandsThePathToTheOpenerAsOneArgumentThroughNoShell)
{
    const tsr::test::TempFolder root;
    const auto opener = root.file ("bin/xdg-open");
    const auto record = root.file ("opened.txt");
    ASSERT_TRUE (opener.getParentDirectory().createDirectory());
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record.getFullPathName()
                                         + ".new' && mv '" + record.getFullPathName() + ".new' '"
                                         + record.getFullPathName() + "'\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto document = root.file ("Apps; it's $HOME/Manual/Tessara Manual.pdf");
    ASSERT_TRUE (document.getParentDirectory().createDirectory());
    ASSERT_TRUE (document.replaceWithText ("%PDF-1.4\n"));

    const juce::String path = opener.getParentDirectory().getFullPathName() + ":" + juce::String (std::getenv ("PATH"));
    const ScopedEnvironment environment ({ { "PATH", path.toRawUTF8() } });

    ASSERT_TRUE (SetupSystem::native()->openForUser (document));
    ASSERT_TRUE (tsr::test::pumpMessagesUntil ([&] { return record.existsAsFile(); }, 30000));
    EXPECT_EQ (record.loadFileAsString(), document.getFullPathName() + "\n");
}

} // namespace
} // namespace ovrix::setup::test
#endif
