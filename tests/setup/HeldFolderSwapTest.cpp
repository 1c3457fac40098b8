#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace ovrix::setup
{
namespace held_folder_swap
{
using namespace test;

// The reset changes the user's data with administrator rights, in folders the user may write
// to. The installer holds each folder open before it changes anything inside, which on Windows
// stops a rename or a delete of the folder, but not its being emptied and turned into a mount
// point in place. So right before the change the held folder may lead elsewhere by its path:
//
//     AppData/ovrix Tessara                  held, then moved away ("... moved")
//     AppData/ovrix Tessara -> elsewhere     what its path names at the change
//     elsewhere/...                          must stay exactly as it was
//
// The swap is made from the installer's own seam, right before the change: before a folder
// is made inside a held one, before an entry of a folder being emptied is deleted, and before
// the settings file's replacement is written beside it. Whatever is done goes into the folder
// that was held, now under its new name, or is refused, and nothing reaches the other folder.

constexpr const char* settingsWithADevice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PROPERTIES>\r\n"
    "  <VALUE name=\"audioSetup\" val=\"ALSA\"/>\r\n"
    "  <VALUE name=\"windowX\" val=\"140\"/>\r\n</PROPERTIES>\r\n";

#if JUCE_WINDOWS
// Wine makes, opens and lists inside the folder a handle names, but renames and deletes a file
// by the Linux path its handle was opened by, which leads through the link now; it finds
// another file there, or none, and refuses. Windows renames and deletes the file the handle
// names.
constexpr bool renamesByPath = true;
#else
constexpr bool renamesByPath = false;
#endif

struct Change
{
    const char* name;
    std::function<void (const juce::File& data)> prepare; // the user-data folder as the user left it
    const char* watched; // the entry before whose change the swap is made, inside the user data
    const char* swapped; // the folder moved away and replaced, inside the user data ("" for itself)
    bool audioSettings, controllerProfiles;              // what the reset clears
    std::function<void (const juce::File& moved)> check; // the change, in the folder that was held
};

const std::array<Change, 3> changes{{
    {"a level of the profiles folder made", [] (const juce::File& data) { data.deleteRecursively(); },
     "Controller Profiles", "", false, true,
     [] (const juce::File& moved)
     { EXPECT_TRUE (moved.getChildFile ("Controller Profiles").isDirectory()); }},
    {"an entry of the profiles folder removed",
     [] (const juce::File& data)
     { ASSERT_TRUE (data.getChildFile ("Controller Profiles/keep.txt").replaceWithText ("a profile")); },
     "Controller Profiles/keep.txt", "Controller Profiles", false, true,
     [] (const juce::File& moved) { EXPECT_EQ (moved.getChildFile ("keep.txt").exists(), renamesByPath); }},
    {"the settings file written and replaced",
     [] (const juce::File& data)
     { ASSERT_TRUE (data.getChildFile ("ovrix Tessara.settings").replaceWithText (settingsWithADevice)); },
     "ovrix Tessara.settings.ovrix-new", "", true, false,
     // Refused: wine renames by the path, and the Linux substitute looks once more whether
     // the folder's path still names the folder held before it puts the file in place.
     [] (const juce::File& moved)
     {
         EXPECT_EQ (moved.getChildFile ("ovrix Tessara.settings").loadFileAsString(),
                    juce::String (settingsWithADevice));
     }},
}};

TEST (HeldFolderSwap, AHeldFolderReplacedRightBeforeTheChangeKeepsTheChangeInItself)
{
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        SetupRoot setup;
        auto& engine = setup.engine();
        const juce::File data (engine.userDataFolder());
        ASSERT_TRUE (data.getChildFile ("Controller Profiles").createDirectory().wasOk());
        change.prepare (data);

        // The other folder holds a file of each name the reset could reach through the link.
        const auto elsewhere = setup.tempFolder().getChildFile ("elsewhere");
        for (const auto* name : {"keep.txt", "ovrix Tessara.settings"})
            ASSERT_TRUE (elsewhere.getChildFile (name).create().wasOk() &&
                         elsewhere.getChildFile (name).replaceWithText ("must survive"));
        const auto before = treeOf (elsewhere);

        const auto watched = data.getChildFile (change.watched);
        const auto held = juce::String (change.swapped).isEmpty() ? data : data.getChildFile (change.swapped);
        const auto moved = held.getSiblingFile (held.getFileName() + " moved");
        bool tried = false, swapped = false;

        const BeforeChangeHook hook (
            [&] (const juce::File& file)
            {
                if (tried || file != watched)
                    return;

                tried = true;
                swapped = replaceFolderWithLink (held, moved, elsewhere);
            });

        const auto error = engine.reset (change.audioSettings, change.controllerProfiles);

        ASSERT_TRUE (tried);
        ASSERT_TRUE (swapped);
        EXPECT_EQ (treeOf (elsewhere), before) << error;
        change.check (moved);
    }
}

} // namespace held_folder_swap
} // namespace ovrix::setup
