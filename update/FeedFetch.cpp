/*
 * Repeats a GET for each redirect, resolving the new address against the one just asked and
 * testing it before the next request goes out.
 */
#include "FeedFetch.h"

#include "UpdateAddress.h"

namespace tsr
{
namespace
{
constexpr int maxRedirects = 5;

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

platform::HttpResponse fetchFollowingRedirects (platform::HttpRequest request,
                                                const platform::HttpBodyConsumer& consumeBody)
{
    for (int redirects = 0;; ++redirects)
    {
        auto response = platform::httpGet (request, consumeBody);

        // The limit is tested after the request, so five redirects make up to six requests, and
        // the sixth answer is returned whatever its status.
        if (! isRedirect (response.statusCode) || response.stopped || redirects == maxRedirects)
            return response;

        const auto next = resolveLocation (request.url, response.location);

        if (next.isEmpty() || ! isAcceptedRedirect (request.url, next))
            return response;

        request.url = next;
    }
}

} // namespace tsr
