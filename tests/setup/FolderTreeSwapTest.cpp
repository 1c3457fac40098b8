#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ovrix::setup
{
namespace folder_tree_swap
{
using namespace test;

// Three folders are deleted whole with administrator rights, and the user may write inside
// each: the saved controller profiles (reset), the user data (uninstall with it) and an older
// bundle in the plug-in folder (install). Between the check of a folder and the listing or
// deleting of what it holds, such a user could swap a folder for a link to a folder of the
// system's:
//
//     Controller Profiles/sub/deeper/one.txt    what the installer means to delete
//     Controller Profiles/sub -> elsewhere      what it would walk into after the swap
//     elsewhere/deeper/one.txt, keep.txt        must survive
//
// The swap is made from the installer's own seam, right before an entry is opened: the named
// folder itself, a folder inside it before it is opened, and a folder inside it while its
// entries go. Whatever happens then, nothing may reach the other folder.

struct Operation
{
    const char* name;
    std::function<juce::File (SetupRoot&)> folder;
    std::function<juce::String (SetupRoot&, const InstallState&)> run;
};

const std::array<Operation, 3> operations {{
    { "reset of the controller profiles",
      [] (SetupRoot& setup) { return juce::File (setup.engine().userDataFolder()).getChildFile ("Controller Profiles"); },
      [] (SetupRoot& setup, const InstallState&) { return setup.engine().reset (false, true); } },
    { "uninstall with the user data", [] (SetupRoot& setup) { return juce::File (setup.engine().userDataFolder()); },
      [] (SetupRoot& setup, const InstallState& state) { return setup.engine().uninstall (state, true, {}); } },
    { "removal of an older bundle", [] (SetupRoot& setup) { return setup.vst3 ("TSR Tessara.vst3"); },
      [] (SetupRoot& setup, const InstallState& state)
      { return setup.engine().install (setup.engine().defaultOptions(), state, {}); } },
}};

struct Swap
{
    const char* what;
    const char* watched; // the entry before whose opening the swap is made, inside the folder
    const char* swapped; // the folder swapped for the link, inside the folder ("" for itself)
};

constexpr std::array<Swap, 3> swaps {{
    { "the folder itself, before it is opened", "", "" },
    { "a folder inside, before it is opened", "sub", "sub" },
    { "a folder inside, while its entries go", "sub/deeper/one.txt", "sub" },
}};

TEST (FolderTreeSwap, ALinkSwappedInBeforeAnEntryIsOpenedReachesNothingElse)
{
    for (const auto& operation : operations)
    {
        for (const auto& swap : swaps)
        {
            SCOPED_TRACE (juce::String (operation.name) + ", " + swap.what);
            SetupRoot setup;
            const auto state = setup.installDefault();
            const auto folder = operation.folder (setup);

            for (const auto* relative : { "sub/deeper/one.txt", "sub/two.txt", "top.txt" })
                ASSERT_TRUE (folder.getChildFile (relative).create().wasOk());

            const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
            ASSERT_TRUE (elsewhere.getChildFile ("deeper/one.txt").create().wasOk());
            ASSERT_TRUE (elsewhere.getChildFile ("keep.txt").replaceWithText ("must survive"));
            const auto before = elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).size();

            const auto watched = juce::String (swap.watched).isEmpty() ? folder : folder.getChildFile (swap.watched);
            const auto target = juce::String (swap.swapped).isEmpty() ? folder : folder.getChildFile (swap.swapped);
            bool tried = false, swapped = false, linked = false;

            const BeforeChangeHook hook ([&] (const juce::File& file)
            {
                if (tried || file != watched)
                    return;

                tried = true;
                swapped = target.moveFileTo (target.getSiblingFile (target.getFileName() + " moved"));

                if (swapped)
                    linked = elsewhere.createSymbolicLink (target, false);
            });

            const auto error = operation.run (setup, state);

            EXPECT_TRUE (tried) << error;
            EXPECT_EQ (elsewhere.getChildFile ("keep.txt").loadFileAsString(), juce::String ("must survive")) << error;
            EXPECT_TRUE (elsewhere.getChildFile ("deeper/one.txt").existsAsFile()) << error;
            EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before) << error;
#if ! JUCE_WINDOWS
            // Windows refuses to rename a folder held open, and may not make links at all.
            EXPECT_TRUE (swapped && linked);
#endif
        }
    }
}

} // namespace folder_tree_swap
} // namespace ovrix::setup
