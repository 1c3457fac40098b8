// The start-up's reading of the command line, on a test root with the system layer replaced:
// options are whole items matched byte for byte, an option's value follows its first
// occurrence, and flags count anywhere.

#include "AppTestSupport.h"
#include "setup/app/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace ovrix::setup::test
{
namespace
{
struct ArgumentCase
{
    const char* what;
    std::vector<const char*> arguments; // after --test-root ROOT; LOG and LOG2 name log files
    bool openWindow;
    int exitCode;
    bool installedAfter;
    const char* logFirstLine; // nullptr: no log written
    bool secondLogWritten;
};

// The count is fixed: an extra row does not compile, and a missing one leaves a zeroed row that
// the test still runs. In the "first occurrence" row the second --silent and the second --log
// lose, so the program ends up installed and LOG2 is not written. In "with equals sign" the item
// --silent=install is not --silent, so the window opens and LOG stays absent.
const std::array<ArgumentCase, 10> argumentCases {{
    { "--silent last", { "--log", "LOG", "--silent" }, false, 1, false, "ERROR unknown operation ''", false },
    { "capitals", { "--silent", "INSTALL", "--log", "LOG" }, false, 1, false, "ERROR unknown operation 'INSTALL'", false },
    { "with equals sign", { "--silent=install", "--log", "LOG" }, true, 0, false, nullptr, false },
    { "first occurrence", { "--silent", "install", "--silent", "uninstall", "--log", "LOG", "--log", "LOG2" }, false, 0,
      true, "OK", false },
    { "snapshot wins", { "--snapshot", "SNAP", "--silent", "install", "--log", "LOG" }, false, 0, false, nullptr, false },
    { "log without silent", { "--log", "LOG" }, true, 0, false, nullptr, false },
    { "silent with uninstall", { "--uninstall", "--silent", "install", "--log", "LOG" }, false, 0, true, "OK", false },
    { "install", { "--silent", "install", "--log", "LOG" }, false, 0, true, "OK", false },
    { "no standalone", { "--no-standalone", "--silent", "install" }, false, 0, true, nullptr, false },
    { "uninstall nothing", { "--silent", "uninstall", "--log", "LOG" }, false, 1, false,
      "ERROR ovrix Tessara is not installed.", false },
}};

TEST (StartupArguments, TableOfCommandLines)
{
    for (const auto& c : argumentCases)
    {
        AppRoot app;
        const auto log = app.setup.tempFolder().getChildFile ("log.txt");
        const auto log2 = app.setup.tempFolder().getChildFile ("log2.txt");
        const auto snapshot = app.setup.tempFolder().getChildFile ("page.png");
        juce::StringArray others;

        // The real paths are known once AppRoot has its folder, so the table holds placeholders.
        // Taking each item as a juce::String makes the comparisons below compare text; on the
        // table's const char* they would compare addresses.
        for (const juce::String item : c.arguments)
            others.add (item == "LOG" ? log.getFullPathName()
                        : item == "LOG2" ? log2.getFullPathName()
                        : item == "SNAP" ? snapshot.getFullPathName()
                                         : item);

        const auto outcome = app.start (app.testArguments (others));
        EXPECT_EQ (outcome.openWindow, c.openWindow) << c.what;
        EXPECT_EQ (outcome.exitCode, c.exitCode) << c.what;
        EXPECT_EQ (app.startup->engine->readInstalled().installed, c.installedAfter) << c.what;
        EXPECT_EQ (log.existsAsFile(), c.logFirstLine != nullptr) << c.what;
        EXPECT_EQ (log2.existsAsFile(), c.secondLogWritten) << c.what;

        if (c.logFirstLine != nullptr)
        {
            // Cut at the first CR LF, since action lines may follow the result. Without a CR LF
            // the whole text comes back, so a log with bare line feeds fails here too.
            EXPECT_EQ (log.loadFileAsString().upToFirstOccurrenceOf ("\r\n", false, false), c.logFirstLine) << c.what;
        }

        EXPECT_TRUE (app.system.starts.empty()) << c.what;
    }
}

TEST (StartupArguments, NoStandaloneLeavesTheProgramOut)
{
    AppRoot app;
    app.start (app.testArguments ({ "--silent", "install", "--no-standalone", "--desktop" }));
    EXPECT_FALSE (app.setup.app ("ovrix Tessara.exe").exists());
    EXPECT_TRUE (app.setup.app ("EULA.txt").existsAsFile());
}

TEST (StartupArguments, FoldersFromTheCommandLine)
{
    AppRoot app;
    const auto appDir = app.setup.root().getChildFile ("Elsewhere/App");
    const auto vst3Dir = app.setup.root().getChildFile ("Elsewhere/VST3");
    // The --appdir value ends in a separator and the --vst3dir value does not; both must be read
    // back below without one.
    const auto outcome = app.start (app.testArguments (
        { "--silent", "install", "--appdir", appDir.getFullPathName() + juce::File::getSeparatorString(), "--vst3dir",
          vst3Dir.getFullPathName() }));

    EXPECT_EQ (outcome.exitCode, 0);
    const auto state = app.startup->engine->readInstalled();
    EXPECT_EQ (state.appDir, appDir.getFullPathName());
    EXPECT_EQ (state.vst3Dir, vst3Dir.getFullPathName());
    EXPECT_TRUE (appDir.getChildFile ("EULA.txt").existsAsFile());
}

struct RootCase
{
    const char* value;
    bool testMode;
};

constexpr std::array<RootCase, 5> rootCases {{
    { "relative/root", false },
    { "", false },
    { "C:\\setup test", true },
    { "\\setup test", true },
    { "x", false },
}};

TEST (StartupArguments, TestRootMustBeAbsolute)
{
    for (const auto& c : rootCases)
    {
        AppRoot app;
        // Normal mode asks for rights; the fake answers that the elevated copy ran.
        app.system.elevated = false;
        // Written out by hand because testArguments() would put a usable --test-root in front, and
        // an option's first occurrence wins.
        app.start ({ "--test-root", c.value, "--log" });

        EXPECT_EQ (app.startup->engine->isTestMode(), c.testMode) << c.value;
        // A refused root means normal mode, which starts one elevated copy when rights are
        // missing; test mode starts none, although the fake is not elevated. So relative/root
        // expects 1 start and C:\setup test expects 0.
        EXPECT_EQ (app.system.starts.size(), c.testMode ? 0u : 1u) << c.value;
    }
}

} // namespace
} // namespace ovrix::setup::test
