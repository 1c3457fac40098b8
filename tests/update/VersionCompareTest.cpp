#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
struct VersionCase
{
    const char* candidate;
    bool newer; // than the running "1.6.5"
};

// Numbers per piece, not text order; only three pieces count.
constexpr std::array<VersionCase, 14> versionCases {{
    { "1.10.0", true },
    { "1.6.6", true },
    { "1.7.0", true },
    { "2.0.0", true },
    { "1.6.5", false },
    { "1.6.5.9", false },
    { "1.6.4", false },
    { "1.5.99", false },
    { "0.99.99", false },
    { "1.6.10", true },
    { "01.06.06", true },
    { "1.6", false },     // the missing piece is 0
    { "1..7", false },    // an empty piece is 0: 1.0.7
    { "1.6.5x", false },  // leading digits only
}};

TEST (VersionCompare, ComparesThreeNumericPieces)
{
    for (const auto& c : versionCases)
        EXPECT_EQ (isNewerVersion (c.candidate), c.newer) << c.candidate;

    EXPECT_EQ (juce::String (runningVersion), "1.6.5");
    EXPECT_TRUE (isNewerVersion ("1.6.5", "1.6.4"));
    EXPECT_FALSE (isNewerVersion ("99999999999999999999.0.0", "99999999999999999999.0.0"));
}

} // namespace
} // namespace tsr
