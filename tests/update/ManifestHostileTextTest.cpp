#include "UpdateTestSupport.h"
#include "support/NestedText.h"
#include "update/UpdateManifest.h"

#include <gtest/gtest.h>

#include <array>

// Feed documents an attacker or a damaged server could hand the updater. The outer document
// arrives unsigned, so it is read before anything vouches for it; the inner one is signed by
// the test's own key, as a careless publisher could sign it. Nesting deep enough to overflow
// a recursive parser's stack (100,000 levels in 100 KB kill it on Linux, 10,000 under wine),
// numbers JSON cannot hold, integers a 64-bit value cannot hold (the parser would wrap them
// around into a plausible size) and sizes no installer has: each ends in one of the parser's
// texts, never in a crash.

namespace tsr
{
namespace
{
constexpr const char* releaseBody =
    "\"releases\": {\"win-x64\": {\"version\": \"1.7.0\", \"file\": \"s.exe\", \"url\": \"https://u.example/s\", "
    "\"sha256\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\", \"size\": ";

struct HostileCase
{
    bool signedPart; // the text is the inner document, signed; otherwise the whole feed as sent
    test::NestedText nested;
    const char* error; // empty: accepted
};

// "R" stands for the release body above with its size to follow.
constexpr std::array<HostileCase, 19> hostileCases {{
    { false, { "", "[", "", 100000, "" }, "not an update manifest" },
    { false, { "", "{\"a\":", "", 100000, "" }, "not an update manifest" },
    { false, { "", "[", "]", 10000, "" }, "not an update manifest" },
    { false, { "{\"format\": \"ovrix-update-1\", \"x\": ", "[", "]", 65, "}" }, "not an update manifest" },
    { true, { "{\"app\": \"tessara\", \"x\": ", "[", "", 100000, "}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", \"x\": ", "{\"a\":", "}", 10000, "}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", \"x\": ", "[", "]", 60, ", R7}}}" }, "" },
    { true, { "{\"app\": \"tessara\", \"x\": ", "[", "]", 65, ", R7}}}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R NaN}}}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R Infinity}}}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R 1e999}}}" }, "the release is incomplete" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R -1e999}}}" }, "the release is incomplete" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R 1e300}}}" }, "the release is incomplete" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R \"nan\"}}}" }, "the release is incomplete" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R 18446744073709851616}}}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R -99999999999999999999999}}}" }, "the manifest is for another program" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R \"18446744073709851616\"}}}" }, "the release is incomplete" },
    { true, { "{\"app\": \"tessara\", ", "", "", 0, "R 999999999999999999}}}" }, "" },
    { true, { "{\"app\": \"tessara\", \"n\": \"99999999999999999999999\", ", "", "", 0, "R 7}}}" }, "" },
}};

juce::String textOf (const HostileCase& c)
{
    return c.nested.text().replace ("R", releaseBody);
}

TEST (ManifestHostileText, EndsInOneOfTheParsersTextsWithoutACrash)
{
    const auto signer = test::freshSigner();

    for (const auto& c : hostileCases)
    {
        const auto text = textOf (c);
        const auto manifest = c.signedPart ? signer.signManifest (text) : text;
        juce::String error;
        const auto release = parseUpdateManifest (manifest, signer.publicKey(), error);

        EXPECT_EQ (release.has_value(), juce::String (c.error).isEmpty()) << text.substring (0, 120) << " " << error;
        EXPECT_EQ (error, juce::String (c.error)) << text.substring (0, 120);
    }
}

// A feed cut anywhere inside deep nesting is refused as clearly as the whole one.
TEST (ManifestHostileText, CutDeepNestingIsRefused)
{
    const auto signer = test::freshSigner();
    const auto deep = juce::String::repeatedString ("[", 20000);

    for (const auto length : { 1, 63, 64, 65, 1000, 20000 })
    {
        juce::String error;
        EXPECT_FALSE (parseUpdateManifest (deep.substring (0, length), signer.publicKey(), error).has_value());
        EXPECT_EQ (error, "not an update manifest") << length;
    }
}

} // namespace
} // namespace tsr
