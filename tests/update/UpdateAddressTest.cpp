/*
 * Checks the rules for which addresses the updater may ask: the feed address taken from
 * TESSARA_UPDATE_URL, the step from one address to the next in a redirect, and the reading of a
 * Location header. Each test walks a table of cases and names the failing address in its message.
 * The environment variable is the only state involved, and ScopedEnvironment holds it for one
 * scope at a time.
 */
#include "UpdateServerSupport.h"
#include "update/UpdateAddress.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
struct OverrideCase
{
    const char* url;
    bool accepted;
};

// The feed override: https in any letter case, plain http only to the loopback.
constexpr std::array<OverrideCase, 10> overrideCases {{
    { "https://feed.example/latest.json", true },
    { "HTTPS://feed.example/latest.json", true },
    { "http://127.0.0.1:8080/latest.json", true },
    { "HTTP://localhost/latest.json", true },
    { "http://feed.example/latest.json", false },
    { "http://localhost:@feed.example/latest.json", false },
    { "http://user@127.0.0.1/latest.json", false },
    { "ftp://feed.example/latest.json", false },
    { "https:/feed.example/latest.json", false },
    { "httpsfeed.example", false },
}};

TEST (UpdateAddress, FeedOverrideIsHttpsOrLoopback)
{
    const juce::String makersFeed ("https://updates.ovrix.example/_updates/tessara/latest.json");

    for (const auto& c : overrideCases)
    {
        EXPECT_EQ (isAcceptedFeedOverride (c.url), c.accepted) << c.url;

        // Set anew for each row and gone at the end of it. A refused override is not an error: the
        // built-in address is used instead.
        const test::ScopedEnvironment variable ("TESSARA_UPDATE_URL", c.url);
        EXPECT_EQ (updateFeedAddress(), c.accepted ? juce::String (c.url) : makersFeed) << c.url;
    }

    const test::ScopedEnvironment empty ("TESSARA_UPDATE_URL", "");
    EXPECT_EQ (updateFeedAddress(), makersFeed);
}

// The direction matters: loopback http may move up to https, but https may not drop to http even
// on the loopback.
struct RedirectCase
{
    const char* from;
    const char* to;
    bool accepted;
};

// A redirect never leaves https; plain http stays between loopback addresses.
constexpr std::array<RedirectCase, 7> redirectCases {{
    { "https://a.example/x", "https://b.example/y", true },
    { "https://a.example/x", "http://a.example/x", false },
    { "https://127.0.0.1:8443/x", "http://127.0.0.1:8080/x", false },
    { "http://127.0.0.1:8080/x", "http://localhost:8081/y", true },
    { "http://127.0.0.1:8080/x", "https://a.example/y", true },
    { "http://127.0.0.1:8080/x", "http://a.example/y", false },
    { "https://a.example/x", "file:///etc/passwd", false },
}};

TEST (UpdateAddress, RedirectsStayOnHttps)
{
    for (const auto& c : redirectCases)
        EXPECT_EQ (isAcceptedRedirect (c.from, c.to), c.accepted) << c.from << " -> " << c.to;
}

struct LocationCase
{
    const char* current;
    const char* location;
    const char* resolved;
};

// Covers absolute, scheme-relative, root-relative and plain relative locations. A relative one
// replaces the last path segment and the query, so /feed/latest.json?x=1 with new.json gives
// /feed/new.json. The port is kept, while user information is dropped.
constexpr std::array<LocationCase, 6> locationCases {{
    { "https://a.example/feed/latest.json", "https://b.example/new.json", "https://b.example/new.json" },
    { "https://a.example/feed/latest.json", "//b.example/new.json", "https://b.example/new.json" },
    { "https://a.example:8443/feed/latest.json", "/other/new.json", "https://a.example:8443/other/new.json" },
    { "https://a.example/feed/latest.json?x=1", "new.json", "https://a.example/feed/new.json" },
    { "https://user@a.example/latest.json", "new.json", "https://a.example/new.json" },
    { "https://a.example/latest.json", "", "" },
}};

TEST (UpdateAddress, ResolvesLocationHeaders)
{
    for (const auto& c : locationCases)
        EXPECT_EQ (resolveLocation (c.current, c.location), juce::String (c.resolved)) << c.location;
}

} // namespace
} // namespace tsr
