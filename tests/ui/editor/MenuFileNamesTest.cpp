// File names read from stored paths, which a project saved on Windows writes with
// backslashes and one saved on Linux with slashes: the relink chooser's title and folder, and
// the name a sample takes back from its file when its own name is cleared.
#include "EditorTestSupport.h"
#include "PadTestSupport.h"
#include "ui/editor/PadMenus.h"

#include <array>

namespace
{
using tsr::test::EditorFixture;

struct PathCase
{
    const char* path;
    const char* name;   // file name
    const char* folder; // folder the chooser opens in
    const char* stem;   // file name without extension
};

constexpr std::array<PathCase, 5> pathCases{{
    {"/home/me/Kicks/kick 01.wav", "kick 01.wav", "/home/me/Kicks", "kick 01"},
    {"C:\\Samples\\Kicks\\kick 01.wav", "kick 01.wav", "C:\\Samples\\Kicks", "kick 01"},
    {"/home/me/v1.2/snare", "snare", "/home/me/v1.2", "snare"},
    {"D:\\Loops\\v1.2\\loop", "loop", "D:\\Loops\\v1.2", "loop"},
    {"/mixed\\dir/hat.tar.flac", "hat.tar.flac", "/mixed\\dir", "hat.tar"},
}};

TEST (MenuFileNames, TheFileDerivedSampleNameReadsBothSeparators)
{
    for (const auto& c : pathCases)
        EXPECT_EQ (tsr::ui::fileDerivedSampleName (c.path, nullptr), juce::String (c.stem)) << c.path;

    const auto asset = tsr::test::makeSine (64, "from the asset");
    EXPECT_EQ (tsr::ui::fileDerivedSampleName ({}, asset.get()), juce::String ("from the asset"));
}

using MenuFileNamesEditor = EditorFixture;

TEST_F (MenuFileNamesEditor, TheRelinkChooserNamesTheFileAndOpensInItsFolder)
{
    auto& editor = open();
    for (const auto& c : pathCases)
    {
        {
            const juce::ScopedLock lock (processor->padTable.getLock());
            auto& record = processor->padTable.pad (3);
            record.filePath = c.path;
            record.state = tsr::LoadState::fileMissing;
        }
        const auto snapshot = editor.takePadSnapshot (3);
        editor.handlePadMenuResult (3, snapshot, tsr::ui::PadMenuIds::relink);
        ASSERT_FALSE (machine.chooserRequests().empty());
        const auto& request = machine.chooserRequests().back();
        EXPECT_EQ (request.title, "Locate " + juce::String (c.name)) << c.path;
        // A folder this system cannot read as a path leaves the chooser in its usual folder.
        if (juce::File::isAbsolutePath (c.folder))
            EXPECT_EQ (request.initial.getFullPathName(), juce::File (c.folder).getFullPathName()) << c.path;
        else
            EXPECT_NE (request.initial.getFullPathName(),
                       juce::File::getCurrentWorkingDirectory().getFullPathName())
                << c.path;
    }
}

} // namespace
