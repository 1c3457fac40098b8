// A folder row holds a complete folder when its trimmed text is absolute by the system's
// rule and more than a bare root: Windows refuses C: and C:\, Linux refuses /.

#include "setup/app/SetupWidgets.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup::widgets
{
namespace
{
// One expectation for isCompleteFolderText: a text, the rule to judge it by and the verdict. The
// rule is part of the row, so a build on one system checks the table for both systems; the
// FolderRow tests below instead depend on the rule of the build they run in.
struct RuleCase
{
    PathRule rule;
    const char* text;
    bool valid;
};

// Near pairs mark the limits: under the Windows rule \abc passes and \ab fails, under the posix
// rule /a passes and // fails. Blanks around a text do not count against it.
constexpr std::array<RuleCase, 19> cases {{
    { PathRule::windows, "C:\\Programs", true },
    { PathRule::windows, "  C:\\Programs  ", true },
    { PathRule::windows, "C:", false },
    { PathRule::windows, "C:\\", false },
    { PathRule::windows, "\\\\server\\share", true },
    { PathRule::windows, "\\abc", true },
    { PathRule::windows, "\\ab", false },
    { PathRule::windows, "Programs\\ovrix", false },
    { PathRule::windows, "", false },
    { PathRule::windows, "D:/Music", true },
    { PathRule::posix, "/home/user/plugins", true },
    { PathRule::posix, "  /opt/ovrix  ", true },
    { PathRule::posix, "/", false },
    { PathRule::posix, "//", false },
    { PathRule::posix, "/a", true },
    { PathRule::posix, "plugins/vst3", false },
    { PathRule::posix, "~/plugins", false },
    { PathRule::posix, "", false },
    { PathRule::posix, "C:\\Programs", false },
}};

TEST (FolderRow, ValidityByEachSystemsRule)
{
    for (const auto& c : cases)
        EXPECT_EQ (isCompleteFolderText (c.text, c.rule), c.valid)
            << (c.rule == PathRule::windows ? "windows: " : "posix: ") << c.text;
}

TEST (FolderRow, FolderIsTheTrimmedFullPathOrNothing)
{
    FolderRow row ("caption");
#if JUCE_WINDOWS
    row.setText ("  C:\\Programs  ", false);
    EXPECT_EQ (row.folder(), "C:\\Programs");
    row.setText ("C:\\", false);
#else
    // The slash at the end goes as well as the blanks, so the result can be compared as a plain
    // path.
    row.setText ("  /opt/ovrix/  ", false);
    EXPECT_EQ (row.folder(), "/opt/ovrix");
    row.setText ("/", false);
#endif
    // The row held a good folder just before, so this also shows that folder() turns empty and
    // does not keep the last good path.
    EXPECT_FALSE (row.isValid());
    EXPECT_EQ (row.folder(), "");
}

TEST (FolderRow, LaysOutFieldAndBrowseButton)
{
    FolderRow row ("caption");
    row.setBounds (0, 0, 490, 54);
    // The button ends at the row's right edge, 386 + 104 = 490, and at its bottom, 20 + 34 = 54.
    // The field stops 8 pixels before it, 386 - 8 = 378.
    EXPECT_EQ (row.browseButton().getBounds(), juce::Rectangle<int> (386, 20, 104, 34));
    EXPECT_EQ (row.field().getBounds(), juce::Rectangle<int> (0, 20, 378, 31));
}

} // namespace
} // namespace ovrix::setup::widgets
