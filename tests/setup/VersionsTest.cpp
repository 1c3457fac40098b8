/*
 * Checks the version comparison with a table of pairs, each compared in both directions, and the
 * quoting helper with plain, quoted and empty text.
 */
#include "setup/Versions.h"

#include <gtest/gtest.h>

#include <array>

namespace ovrix::setup
{
namespace
{
struct VersionCase
{
    const char* a;
    const char* b;
    int expected;
};

TEST (CompareVersions, ComparesDottedPartsByTheirLeadingNumber)
{
    // Parts compare as numbers, so 10 beats 9. Missing, empty or non-numeric parts count as 0, and
    // text after the digits is ignored: "5-beta" is 5. A minus sign counts, which puts "1.-1"
    // below "1.0". Oversized equal parts tie, leaving the next part to decide.
    constexpr std::array<VersionCase, 14> cases {{
        { "1.6", "1.6.0", 0 },
        { "1.10.0", "1.9.9", 1 },
        { "1.9.9", "1.10.0", -1 },
        { "1.6.5-beta", "1.6.5", 0 },
        { "", "0", 0 },
        { "", "0.0.1", -1 },
        { "1.6.5", "1.6.4", 1 },
        { "1.7.0", "1.6.5", 1 },
        { "2", "1.99.99", 1 },
        { "1..5", "1.0.5", 0 },
        { " 1.+2", "1.2", 0 },
        { "1.-1", "1.0", -1 },
        { "x.y", "0", 0 },
        { "99999999999999999999999.1", "99999999999999999999999.2", -1 },
    }};

    for (const auto& c : cases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (Quoted, WrapsTheTextInDoubleQuotesWithoutEscaping)
{
    EXPECT_EQ (quoted ("C:\\Program Files\\ovrix\\Setup.exe"), juce::String ("\"C:\\Program Files\\ovrix\\Setup.exe\""));
    EXPECT_EQ (quoted ("say \"hi\""), juce::String ("\"say \"hi\"\""));
    EXPECT_EQ (quoted (""), juce::String ("\"\""));
}

} // namespace
} // namespace ovrix::setup
