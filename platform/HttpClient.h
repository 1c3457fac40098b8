#pragma once

#include "HttpAbort.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace tsr::platform
{

/** One HTTP GET as the updater needs it. Windows: WinINet through JUCE's web stream, which
    checks certificates against the system's store. Linux: libcurl against the system's CA
    bundle (or the one set for tests). Neither follows redirects: the caller decides where a
    redirect may lead. TLS verification is always on; nothing here turns it off.

    The stall timeout alone cannot stop a server that sends a byte now and then: the deadline
    ends the request however the bytes come (libcurl's own timeout on Linux; on Windows a
    watch thread closes the web stream, which breaks a read WinINet is blocked in). */
struct HttpRequest
{
    juce::String url;
    juce::String extraHeaders;      // "Name: value" lines separated by CR LF
    int connectTimeoutMs = 8000;
    int stallTimeoutMs = 30000;     // no byte for this long ends the request as failed
    int deadlineMs = 0;             // the whole request, connecting included, ends by then; 0: none
    HttpAbort* abort = nullptr;     // optional; triggering it ends the request
};

struct HttpResponse
{
    int statusCode = 0;             // 0: no answer (no connection, TLS refused, timed out)
    juce::String location;          // the Location header, for redirects
    bool complete = false;          // the whole body arrived (200 answers only), before the deadline
    bool stopped = false;           // the abort or the body consumer ended it early
};

/** Body chunks of a 200 answer, in order; return false to stop the transfer. Other answers'
    bodies are not delivered. */
using HttpBodyConsumer = std::function<bool (const void* data, size_t size)>;

HttpResponse httpGet (const HttpRequest& request, const HttpBodyConsumer& consumeBody);

/** Linux: trust only the certificates in this PEM file (tests with their own certificate
    authority); an empty File restores the system's bundle. Windows: no effect, the system
    store decides. */
void setHttpTrustForTesting (const juce::File& caBundle);

} // namespace tsr::platform
