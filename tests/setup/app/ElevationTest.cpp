// Without administrator rights the program starts itself again elevated and waits for that
// copy: its exit code is this run's, so a script that runs the silent setup learns whether
// it worked. A refused or failed elevation is a failure of its own (exit code 2) after the
// warning box.

#include "AppTestSupport.h"
#include "setup/app/CommandLine.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup::test
{
namespace
{
using Kind = SetupSystem::Outcome::Kind;

struct ElevationCase
{
    Kind kind;
    int childExitCode;
    int expectedExitCode;
    bool warned;
};

constexpr std::array<ElevationCase, 4> elevationCases {{
    { Kind::finished, 0, 0, false },
    { Kind::finished, 1, 1, false },
    { Kind::declined, 0, 2, true },
    { Kind::failed, 0, 2, true },
}};

TEST (Elevation, ExitCodeOfTheElevatedCopyOrItsOwnFailure)
{
    for (const auto& c : elevationCases)
    {
        AppRoot app;
        app.system.elevated = false;
        app.system.elevatedOutcome = { c.kind, c.childExitCode };
        const juce::StringArray arguments { "--silent", "install", "--appdir", "C:\\Program Files\\X\\" };

        const auto outcome = app.start (arguments);

        EXPECT_FALSE (outcome.openWindow);
        EXPECT_EQ (outcome.exitCode, c.expectedExitCode) << static_cast<int> (c.kind) << " " << c.childExitCode;
        ASSERT_EQ (app.system.starts.size(), 1u);
        EXPECT_TRUE (app.system.starts[0].elevated);
        EXPECT_EQ (app.system.starts[0].program, app.system.program);
        auto forwarded = splitWindowsArguments (app.system.starts[0].parameters);
        forwarded.removeRange (0, 2); // the user's data folder comes first (UserDataFolderTest)
        EXPECT_EQ (forwarded, arguments);
        EXPECT_EQ (app.system.warnings.size(), c.warned ? 1 : 0);

        if (c.warned)

        {

            EXPECT_EQ (app.system.warnings[0],
                           "ovrix Tessara Setup: Administrator rights are needed to install ovrix Tessara.");

        }
    }
}

TEST (Elevation, NotAskedInTestModeOrWhenElevated)
{
    for (const auto elevated : { false, true })
    {
        AppRoot app;
        app.system.elevated = elevated;
        EXPECT_EQ (app.start (app.testArguments ({ "--silent", "install" })).exitCode, 0);
        EXPECT_TRUE (app.system.starts.empty());
    }
}

} // namespace
} // namespace ovrix::setup::test
