#include "SetupTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
using namespace test;

// The install.xml of an earlier installation spells its paths its own way: backslashes,
// another letter case, or both. Those paths name the files this repair writes again, so
// the repair must leave every one of them in place and report nothing as removed.
struct Spelling
{
    const char* name;
    juce::String (*spell) (const juce::String&);
};

constexpr std::array<Spelling, 3> spellings {{
    { "backslashes", [] (const juce::String& path) { return path.replaceCharacter ('/', '\\'); } },
    { "upper case", [] (const juce::String& path) { return path.toUpperCase(); } },
    { "backslashes in upper case", [] (const juce::String& path) { return path.replaceCharacter ('/', '\\').toUpperCase(); } },
}};

TEST (RepairOldListSpelling, KeepsEveryFileItWrites)
{
    for (const auto& spelling : spellings)
    {
        SetupRoot setup;
        auto state = setup.installDefault();
        const auto written = setup.allFiles();

        for (auto* list : { &state.appFiles, &state.vst3Files })
            for (auto& path : *list)
                path = spelling.spell (path);

        setup.engine().actionLog.clear();
        ASSERT_EQ (setup.engine().install (setup.engine().defaultOptions(), state, {}), juce::String()) << spelling.name;

        EXPECT_EQ (setup.allFiles().joinIntoString ("\n"), written.joinIntoString ("\n")) << spelling.name;
        EXPECT_EQ (setup.engine().actionLog.joinIntoString ("\n"), juce::String ("installed 1.6.5: 0 files written, 9 unchanged"))
            << spelling.name;
    }
}

} // namespace
} // namespace ovrix::setup
