#pragma once

#include "platform/HttpClient.h"

namespace tsr
{

/** One GET that follows at most five redirects itself, each only where isAcceptedRedirect
    allows: never from https to plain http, plain http only between loopback addresses. A
    redirect that is refused, has no usable Location or is the sixth ends the request with
    its own status code. The body consumer sees the body of the final 200 answer only. */
platform::HttpResponse fetchFollowingRedirects (platform::HttpRequest request,
                                                const platform::HttpBodyConsumer& consumeBody);

} // namespace tsr
