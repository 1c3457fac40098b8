#include "LoopbackHttpServer.h"
#include "platform/HttpAbort.h"
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <array>

// A body that comes a byte every 50 ms, or not at all after the head, must not hold a request
// past its deadline, nor past an abort raised while the bytes come. The stall timeout is an
// hour, far beyond any test run, so nothing but the deadline or the abort can end these
// requests while the test waits; a request that ignored them would hold the test until the
// test runner gives up on it.
//
//   trickle, deadline 3 s       -> 200, incomplete, not stopped
//   stall,   deadline 3 s       -> 200, incomplete, not stopped
//   trickle, abort at 1st byte  -> 200, incomplete, stopped

namespace tsr
{
namespace
{
constexpr int hourMs = 60 * 60 * 1000;

struct EndCase
{
    const char* path;
    bool stalls;
    int deadlineMs;
    bool abortAtFirstByte;
};

constexpr std::array<EndCase, 3> endCases {{
    { "trickle", false, 3000, false },
    { "stall", true, 3000, false },
    { "trickle-aborted", false, 0, true },
}};

TEST (HttpRequestEnd, ATricklingOrStalledBodyEndsAtTheDeadlineOrTheAbort)
{
    test::LoopbackHttpServer server;
    ASSERT_GT (server.port(), 0);

    // Longer than the 64 KiB a read may wait to fill, so no single read can hold it whole.
    juce::MemoryBlock body (100000, true);

    for (const auto& c : endCases)
    {
        SCOPED_TRACE (c.path);
        server.set (c.path, { 200, {}, body, c.stalls ? 0 : 50, c.stalls });

        platform::HttpAbort abort;
        platform::HttpRequest request;
        request.url = server.url (c.path);
        request.stallTimeoutMs = hourMs;
        request.deadlineMs = c.deadlineMs;
        request.abort = &abort;

        size_t received = 0;
        const auto response = platform::httpGet (request, [&] (const void*, size_t size) {
            received += size;

            if (c.abortAtFirstByte)
                abort.trigger();

            return true;
        });

        EXPECT_EQ (response.statusCode, 200);
        EXPECT_FALSE (response.complete);
        EXPECT_EQ (response.stopped, c.abortAtFirstByte);
        EXPECT_LT (received, body.getSize());

        if (c.stalls)
        {
            EXPECT_EQ (received, 0u);
        }
    }
}

} // namespace
} // namespace tsr
