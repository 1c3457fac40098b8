#include "SetupTestSupport.h"

#include "setup/system/FileCalls.h"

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
struct HookScope
{
    explicit HookScope (std::function<void (const juce::File&)> hook) { files::setBeforeChangeHook (std::move (hook)); }
    ~HookScope() { files::setBeforeChangeHook ({}); }
};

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
        const HookScope hook ([&] (const juce::File& file)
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

} // namespace
} // namespace ovrix::setup
