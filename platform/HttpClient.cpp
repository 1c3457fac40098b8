/*
 * Performs one HTTP GET, with a separate get for Windows (JUCE's web stream) and for other systems
 * (libcurl); httpGet calls whichever was compiled. Both check the abort before connecting, pass
 * the body to the consumer only for a 200 answer, and fill an HttpResponse whose status stays 0
 * when no answer came. The call blocks its thread until the request ends: on Windows another
 * thread breaks it by cancelling the stream, while libcurl polls the abort from its progress
 * callback. The test certificate file is shared between requests, behind trustLock.
 */
#include "HttpClient.h"

#include <mutex>

#if JUCE_WINDOWS
 #include <atomic>
 #include <chrono>
 #include <condition_variable>
 #include <thread>
#endif

#if ! JUCE_WINDOWS
 #include <curl/curl.h>
#endif

namespace tsr::platform
{
namespace
{
std::mutex trustLock;
juce::File trustedBundle;

juce::File trustForTesting()
{
    const std::lock_guard<std::mutex> guard (trustLock);
    return trustedBundle;
}

// Stops the hook from outliving the request object it points at, however the request ends.
struct ScopedAbortHook
{
    ScopedAbortHook (HttpAbort* a, std::function<void()> hook) : abort (a)
    {
        if (abort != nullptr)
            abort->setHook (std::move (hook));
    }

    ~ScopedAbortHook()
    {
        if (abort != nullptr)
            abort->clearHook();
    }

    HttpAbort* abort;
};

bool aborted (const HttpRequest& request) { return request.abort != nullptr && request.abort->isTriggered(); }

#if JUCE_WINDOWS

// Runs `expire` on a thread of its own once the deadline passes, unless the request has ended
// by then; the destructor ends the watch and waits for it.
class DeadlineWatch
{
public:
    DeadlineWatch (int deadlineMs, std::function<void()> expire)
    {
        if (deadlineMs > 0)
            watcher = std::thread ([this, deadlineMs, expire = std::move (expire)] {
                std::unique_lock<std::mutex> guard (lock);

                // The predicate covers spurious wake-ups and an end set before the wait begins;
                // false means that the time passed with ended still unset.
                if (! wake.wait_for (guard, std::chrono::milliseconds (deadlineMs), [this] { return ended; }))
                {
                    // Set before expire runs, so the reader that the cancel wakes already sees the
                    // deadline as passed.
                    expired = true;
                    expire();
                }
            });
    }

    ~DeadlineWatch()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            ended = true;
        }

        wake.notify_all();

        if (watcher.joinable())
            watcher.join();
    }

    bool hasExpired() const noexcept { return expired.load(); }

private:
    std::mutex lock;
    std::condition_variable wake;
    bool ended = false;
    std::atomic<bool> expired { false };
    std::thread watcher;
};

HttpResponse get (const HttpRequest& request, const HttpBodyConsumer& consumeBody)
{
    HttpResponse response;

    if (aborted (request))
    {
        response.stopped = true;
        return response;
    }

    // WinINet applies this time to connecting and to every receive, so a stalled server
    // ends the request as well.
    juce::WebInputStream stream (juce::URL (request.url), false);
    // One timeout serves both uses, so the longer limit is taken: with the defaults of 8000 and
    // 30000 ms, connecting may also take 30000.
    stream.withExtraHeaders (request.extraHeaders)
        .withConnectionTimeout (juce::jmax (request.connectTimeoutMs, request.stallTimeoutMs))
        .withNumRedirectsToFollow (0);

    // Both are declared after the stream and so destroyed before it: the watch is joined and the
    // hook cleared while the stream they cancel still exists.
    const ScopedAbortHook hook (request.abort, [&stream] { stream.cancel(); });
    const DeadlineWatch deadline (request.deadlineMs, [&stream] { stream.cancel(); });

    if (! stream.connect (nullptr) || aborted (request) || deadline.hasExpired())
    {
        response.stopped = aborted (request);
        return response;
    }

    response.statusCode = stream.getStatusCode();
    response.location = stream.getResponseHeaders()["Location"];

    if (response.statusCode != 200)
        return response;

    // Negative when the answer gives no length, and then the end of the stream counts as the whole
    // body. With 100000 expected, an end after 65536 leaves complete false.
    const auto expected = stream.getTotalLength();
    juce::int64 received = 0;
    juce::HeapBlock<char> buffer (65536);

    for (;;)
    {
        if (aborted (request))
        {
            response.stopped = true;
            break;
        }

        const auto count = stream.read (buffer.get(), 65536);

        if (count <= 0)
        {
            // WinINet ends a failed read like the end of the body; the length tells them apart,
            // and a closed stream past the deadline is never a whole body.
            response.complete = ! aborted (request) && ! deadline.hasExpired()
                                && (expected < 0 || received == expected);
            response.stopped = aborted (request);
            break;
        }

        received += count;

        if (! consumeBody (buffer.get(), (size_t) count))
        {
            response.stopped = true;
            break;
        }
    }

    return response;
}

#else

// Reaches both callbacks through their user pointer. It only borrows what it points at, which
// outlives the transfer because curl_easy_perform returns before get does.
struct Transfer
{
    CURL* curl = nullptr;
    const HttpRequest* request = nullptr;
    const HttpBodyConsumer* consumeBody = nullptr;
    bool consumerStopped = false;
};

size_t onBody (char* data, size_t, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*> (user);
    long status = 0;
    curl_easy_getinfo (transfer.curl, CURLINFO_RESPONSE_CODE, &status);

    // Returning count without delivering the bytes drops the body of a redirect or error answer
    // while the transfer runs on to its end.
    if (status != 200 || count == 0)
        return count;

    if (! (*transfer.consumeBody) (data, count))
    {
        transfer.consumerStopped = true;
        return 0; // anything but count ends the transfer
    }

    return count;
}

// libcurl calls this often while data flows and about once a second while it waits.
int onProgress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return aborted (*static_cast<Transfer*> (user)->request) ? 1 : 0;
}

bool curlReady()
{
    // The static makes the global set-up run once, even when several first requests come together;
    // a failure is remembered, and each later request then returns an empty response.
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

HttpResponse get (const HttpRequest& request, const HttpBodyConsumer& consumeBody)
{
    HttpResponse response;

    if (aborted (request))
    {
        response.stopped = true;
        return response;
    }

    if (! curlReady())
        return response;

    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), curl_easy_cleanup);
    if (curl == nullptr)
        return response;

    curl_slist* headerList = nullptr;
    juce::StringArray headerLines;
    headerLines.addLines (request.extraHeaders);
    headerLines.removeEmptyStrings();

    for (const auto& line : headerLines)
        headerList = curl_slist_append (headerList, line.toRawUTF8());

    // libcurl does not copy this list, so its owner must outlive curl_easy_perform; the lines in
    // it are copies.
    std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)> headers (headerList, curl_slist_free_all);

    Transfer transfer { curl.get(), &request, &consumeBody };
    auto* handle = curl.get();
    const auto url = request.url.toStdString();
    const auto bundle = trustForTesting();
    const auto bundlePath = bundle.getFullPathName().toStdString();

    curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt (handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_NOPROXY, "127.0.0.1,localhost");
    // Zero would mean libcurl's own default of 300 seconds, so the least passed is 1 ms.
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, long (juce::jmax (1, request.connectTimeoutMs)));
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Whole seconds, rounded down: 30000 ms gives 30, and 500 gives 0, raised to 1 because zero
    // would switch the stall check off.
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, long (juce::jmax (1, request.stallTimeoutMs / 1000)));
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, long (juce::jmax (0, request.deadlineMs)));
    curl_easy_setopt (handle, CURLOPT_BUFFERSIZE, 65536L);
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &transfer);
    // The progress callback runs only with this off, and without it an abort would go unnoticed
    // while the server is silent.
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &transfer);

    if (bundle != juce::File())
    {
        curl_easy_setopt (handle, CURLOPT_CAINFO, bundlePath.c_str());
        // The default certificate folder is dropped too, or its authorities would still be trusted
        // beside the test's.
        curl_easy_setopt (handle, CURLOPT_CAPATH, nullptr);
    }

    const auto result = curl_easy_perform (handle);

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = int (status);
    response.stopped = transfer.consumerStopped || aborted (request);
    response.complete = result == CURLE_OK && status == 200;

    curl_header* location = nullptr;

    // The value belongs to the handle, so it is copied before the handle is cleaned up.
    if (curl_easy_header (handle, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK && location != nullptr)
        response.location = juce::String::fromUTF8 (location->value);

    return response;
}

#endif
} // namespace

HttpResponse httpGet (const HttpRequest& request, const HttpBodyConsumer& consumeBody)
{
    return get (request, consumeBody);
}

void setHttpTrustForTesting (const juce::File& caBundle)
{
    const std::lock_guard<std::mutex> guard (trustLock);
    trustedBundle = caBundle;
}

} // namespace tsr::platform
