// The texts the window composes: the maintenance page's captions for an installed version
// older than, equal to and newer than this setup's 1.6.5, the sidebar's steps, and the
// result texts' notes.

#include "setup/app/SetupTexts.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
// The captions expected for one installed version; the setup's own version is the same in every
// case.
struct CaptionCase
{
    const char* installed;
    bool updateVisible;
    const char* repair;
    const char* versionLine;
};

constexpr std::array<CaptionCase, 4> captionCases {{
    { "1.6.4", true, "REPAIR", "Version 1.6.4   -   this setup contains 1.6.5" },
    { "1.6.5", false, "REPAIR", "Version 1.6.5" },
    { "1.7", false, "INSTALL 1.6.5 AGAIN", "Version 1.7" },
    { "1.6.5.0", false, "REPAIR", "Version 1.6.5.0" },
}};

TEST (PageTexts, MaintenanceCaptionsByInstalledVersion)
{
    for (const auto& c : captionCases)
    {
        const auto captions = maintenanceCaptions (c.installed, "1.6.5");
        EXPECT_EQ (captions.updateVisible, c.updateVisible) << c.installed;
        // The caption is filled in for every case, even where updateVisible is false, so
        // visibility must be read from the flag and not from an empty text.
        EXPECT_EQ (captions.update, "UPDATE TO 1.6.5");
        EXPECT_EQ (captions.repair, c.repair) << c.installed;
        EXPECT_EQ (captions.versionLine, c.versionLine) << c.installed;
    }
}

// The sidebar expected for a page: which of the two step lists it uses and the index of the
// current step, counted from 0.
struct StepCase
{
    Page page;
    bool installed;
    bool maintenance;
    int current;
};

// Some pages fix the list whatever the root holds: uninstall uses the maintenance list with
// nothing installed, and options the install list with something installed. Progress, done and
// error follow the installed flag. Error shares the last step with done, index 4 of the install
// list or 3 of the maintenance list.
constexpr std::array<StepCase, 14> stepCases {{
    { Page::welcome, false, false, 0 },    { Page::licence, false, false, 1 },  { Page::options, false, false, 2 },
    { Page::progress, false, false, 3 },   { Page::done, false, false, 4 },     { Page::error, false, false, 4 },
    { Page::maintenance, true, true, 0 },  { Page::reset, true, true, 1 },      { Page::move, true, true, 1 },
    { Page::uninstall, false, true, 1 },   { Page::progress, true, true, 2 },   { Page::done, true, true, 3 },
    { Page::error, true, true, 3 },        { Page::options, true, false, 2 },
}};

TEST (PageTexts, SidebarStepsByPageAndInstallation)
{
    for (const auto& c : stepCases)
    {
        const auto steps = sidebarSteps (c.page, c.installed);
        EXPECT_EQ (steps.maintenance, c.maintenance) << pageName (c.page) << " installed " << c.installed;
        EXPECT_EQ (steps.current, c.current) << pageName (c.page) << " installed " << c.installed;
    }

    // Labels count from 1 with two digits, so index 0 reads 01 and index 3 reads 04.
    EXPECT_EQ (stepLabel (0, stepNames (false)[0]), "01  WELCOME");
    EXPECT_EQ (stepLabel (3, stepNames (true)[3]), "04  DONE");
    // 0.42f is stored slightly below 0.42, so cutting the exact product with 100 would give 41;
    // the line must say 42. An empty text still leaves the three blanks after the percent sign.
    EXPECT_EQ (progressLine (0.42f, "x"), "42 %   x");
    EXPECT_EQ (progressLine (1.0f, ""), "100 %   ");
}

TEST (PageTexts, ResultNotesFollowTheOperation)
{
    const auto hint = juce::String ("In FL Studio");
    const auto earlier = juce::String ("earlier version (TSR Tessara) was removed");

    // The last argument says whether an earlier version was removed; it is false here so that only
    // the notes tied to the operation itself are looked at.
    EXPECT_TRUE (resultText (Op::install, "1.6.5", "/a", "/v", false).contains (hint));
    EXPECT_TRUE (resultText (Op::update, "1.6.5", "/a", "/v", false).contains (hint));
    EXPECT_FALSE (resultText (Op::repair, "1.6.5", "/a", "/v", false).contains (hint));
    EXPECT_TRUE (resultText (Op::move, "1.6.5", "/a", "/v", false).contains ("search paths"));

    for (const auto op : { Op::install, Op::update, Op::repair })
        EXPECT_TRUE (resultText (op, "1.6.5", "/a", "/v", true).contains (earlier));

    // The flag is true here as well, but these operations must leave the note out, so a caller may
    // pass the flag without checking the operation first.
    for (const auto op : { Op::move, Op::reset, Op::uninstall })
        EXPECT_FALSE (resultText (op, "1.6.5", "/a", "/v", true).contains (earlier));
}

} // namespace
} // namespace ovrix::setup
