#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using namespace test;

// The installer runs with administrator rights; the folders it writes into may be writable
// by the user too (a program folder of the user's choosing). Between the moment a folder on
// the way to a file is checked and the moment the file is written or deleted, such a user
// could swap that folder for a link to a folder of the system's:
//
//     program folder/licenses/JUCE.txt      what the installer means
//     program folder/licenses -> elsewhere  what it would reach after the swap
//     elsewhere/JUCE.txt                    must survive, and nothing may be added there
//
// The swap is made from the installer's own seam, right before the change. Whatever
// happens then, nothing may reach the other folder. On Windows the swap itself must fail:
// the checked folders are held open until the change is done.
TEST (FolderSwap, ALinkSwappedInBeforeAChangeReachesNothingElse)
{
    for (const auto& [operation, name] : maintenanceOperations)
    {
        SetupRoot setup;
        auto& engine = setup.engine();
        const auto state = setup.installDefault();
        const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
        elsewhere.createDirectory();
        ASSERT_TRUE (elsewhere.getChildFile ("JUCE.txt").replaceWithText ("must survive"));

        auto moved = engine.defaultOptions();
        moved.appDir = setup.root().getChildFile ("Moved").getFullPathName();
        const auto appDir = operation == Maintenance::move ? juce::File (moved.appDir) : setup.app ("");
        const auto watched = appDir.getChildFile ("licenses/JUCE.txt");

        // A repair writes the licence again only when it differs.
        setup.app ("licenses/JUCE.txt").replaceWithText ("changed by the user");

        bool swapped = false, tried = false;
        const BeforeChangeHook hook ([&] (const juce::File& file)
        {
            if (tried || file != watched)
                return;

            tried = true;
            const auto folder = watched.getParentDirectory();
            swapped = folder.moveFileTo (folder.getSiblingFile ("licenses moved"));

            if (swapped)
                elsewhere.createSymbolicLink (folder, false);
        });

        const auto error = runMaintenance (engine, operation, state, moved);

        EXPECT_TRUE (tried) << name;
        EXPECT_EQ (elsewhere.getChildFile ("JUCE.txt").loadFileAsString(), juce::String ("must survive"))
            << name << ": " << error;
        EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1) << name;
#if JUCE_WINDOWS
        EXPECT_FALSE (swapped) << name;
        EXPECT_EQ (error, juce::String()) << name;
#endif
    }
}

// The program folder itself may lie in a folder the user may write to (one of the user's own
// choosing). Swapped for a link between two changes, it would carry the next ones elsewhere:
//
//     program folder -> elsewhere              after the first file of an uninstall
//     elsewhere/<the program's files>          must all survive
//
// An uninstall goes on past a file it may not touch, so every later file and the records
// would meet the link.
TEST (FolderSwap, AProgramFolderSwappedForALinkCarriesNoChangeElsewhere)
{
    SetupRoot setup;
    auto& engine = setup.engine();
    const auto state = setup.installDefault();
    const auto appDir = setup.app ("");
    const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
    juce::StringArray before;

    bool tried = false, swapped = false, linked = false;
    const BeforeChangeHook hook ([&] (const juce::File& file)
    {
        if (tried || ! file.isAChildOf (appDir))
            return;

        tried = true;
        appDir.copyDirectoryTo (elsewhere);

        for (const auto& copied : elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true))
            before.add (copied.getRelativePathFrom (elsewhere));

        swapped = appDir.moveFileTo (appDir.getSiblingFile ("program moved"));

        if (swapped)
            linked = elsewhere.createSymbolicLink (appDir, false);
    });

    const auto error = engine.uninstall (state, false, {});

    ASSERT_TRUE (tried);
    juce::StringArray after;

    for (const auto& left : elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true))
        after.add (left.getRelativePathFrom (elsewhere));

    before.sort (false);
    after.sort (false);
    EXPECT_EQ (after.joinIntoString ("\n"), before.joinIntoString ("\n")) << error;
    EXPECT_GT (before.size(), 2);
#if JUCE_WINDOWS
    EXPECT_FALSE (swapped);
#else
    EXPECT_TRUE (swapped && linked);
#endif
}

} // namespace
} // namespace ovrix::setup
