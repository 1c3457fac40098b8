#include "HttpClient.h"

#include <mutex>

#if JUCE_WINDOWS
 #include <chrono>
 #include <condition_variable>
 #include <string>
 #include <thread>
 #include <utility>
 #include <windows.h>
 #include <wininet.h>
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

using Clock = std::chrono::steady_clock;

// The end of a request in time, when it has one.
class Deadline
{
public:
    explicit Deadline (int deadlineMs)
        : ms (deadlineMs), end (Clock::now() + std::chrono::milliseconds (deadlineMs))
    {
    }

    bool hasPassed() const { return ms > 0 && Clock::now() >= end; }

    // How long a blocking call may wait: `limitMs`, or less when the deadline comes first.
    DWORD bound (int limitMs) const
    {
        auto wait = (juce::int64) juce::jmax (1, limitMs);

        if (ms > 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - Clock::now());
            wait = juce::jmin (wait, (juce::int64) left.count());
        }

        return (DWORD) juce::jmax<juce::int64> (1, wait);
    }

private:
    int ms;
    Clock::time_point end;
};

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

                if (! wake.wait_for (guard, std::chrono::milliseconds (deadlineMs), [this] { return ended; }))
                    expire();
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

private:
    std::mutex lock;
    std::condition_variable wake;
    bool ended = false;
    std::thread watcher;
};

void setTimeout (HINTERNET handle, DWORD option, DWORD ms)
{
    InternetSetOptionW (handle, option, &ms, sizeof (ms));
}

// The WinINet handles of one request. The abort's hook and the deadline's watch close them
// from other threads, which on Windows breaks a call blocked in them; once closed, nothing
// opens them again.
class RequestHandles
{
public:
    ~RequestHandles() { close(); }

    // Session, connection and request for a GET of the request's address, or nullptr; none of
    // these calls waits on the network.
    HINTERNET open (const HttpRequest& request, const Deadline& deadline)
    {
        const auto& url = request.url;
        URL_COMPONENTSW parts {};
        parts.dwStructSize = sizeof (parts);
        parts.dwHostNameLength = 1;
        parts.dwUrlPathLength = 1;
        parts.dwExtraInfoLength = 1;

        if (! InternetCrackUrlW (url.toWideCharPointer(), 0, 0, &parts)
            || (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
            return nullptr;

        const std::wstring host (parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path (parts.lpszUrlPath, parts.dwUrlPathLength);
        path.append (parts.lpszExtraInfo, parts.dwExtraInfoLength);

        if (path.empty())
            path = L"/";

        const std::lock_guard<std::mutex> guard (lock);

        if (closed)
            return nullptr;

        session = InternetOpenW (L"ovrix Tessara", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);

        if (session == nullptr)
            return nullptr;

        DWORD noDialling = 1;
        InternetSetOptionW (session, INTERNET_OPTION_DISABLE_AUTODIAL, &noDialling, sizeof (noDialling));
        setTimeout (session, INTERNET_OPTION_CONNECT_TIMEOUT, deadline.bound (request.connectTimeoutMs));

        connection = InternetConnectW (session, host.c_str(), parts.nPort, nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0);

        if (connection == nullptr)
            return nullptr;

        // Redirects are the caller's to follow; certificates are checked as the system does.
        auto flags = (DWORD) (INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES
                              | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI);

        if (parts.nScheme == INTERNET_SCHEME_HTTPS)
            flags |= INTERNET_FLAG_SECURE;

        exchange = HttpOpenRequestW (connection, L"GET", path.c_str(), nullptr, nullptr, nullptr, flags, 0);

        // Any wait for the server's bytes ends by the stall timeout, or by the deadline when
        // that comes first. Set on the request before it is sent: wine takes a session's send
        // and receive timeouts as no-ops, and a request's only when its connection is made.
        if (exchange != nullptr)
        {
            setTimeout (exchange, INTERNET_OPTION_SEND_TIMEOUT, deadline.bound (request.stallTimeoutMs));
            setTimeout (exchange, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.bound (request.stallTimeoutMs));
        }

        return exchange;
    }

    void close()
    {
        const std::lock_guard<std::mutex> guard (lock);
        closed = true;

        for (auto* h : { &exchange, &connection, &session })
            if (*h != nullptr)
                InternetCloseHandle (std::exchange (*h, nullptr));
    }

private:
    std::mutex lock;
    bool closed = false;
    HINTERNET session = nullptr, connection = nullptr, exchange = nullptr;
};

juce::String queryHeader (HINTERNET request, DWORD header)
{
    DWORD bytes = 0;

    if (HttpQueryInfoW (request, header, nullptr, &bytes, nullptr) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};

    juce::HeapBlock<wchar_t> text (bytes / sizeof (wchar_t) + 1, true);

    if (! HttpQueryInfoW (request, header, text.get(), &bytes, nullptr))
        return {};

    return juce::String (text.get());
}

// The body's length from its head, or -1 when the head does not say.
juce::int64 contentLength (HINTERNET request)
{
    const auto text = queryHeader (request, HTTP_QUERY_CONTENT_LENGTH).trim();
    const auto digits = text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() < 19;
    return digits ? text.getLargeIntValue() : -1;
}

HttpResponse get (const HttpRequest& request, const HttpBodyConsumer& consumeBody)
{
    HttpResponse response;

    if (aborted (request))
    {
        response.stopped = true;
        return response;
    }

    const Deadline deadline (request.deadlineMs);
    RequestHandles handles;
    const ScopedAbortHook hook (request.abort, [&handles] { handles.close(); });
    const DeadlineWatch watch (request.deadlineMs, [&handles] { handles.close(); });
    const auto handle = handles.open (request, deadline);
    const auto headers = request.extraHeaders;
    const auto* headerText = headers.isEmpty() ? nullptr : headers.toWideCharPointer();

    if (handle == nullptr
        || ! HttpSendRequestW (handle, headerText, headerText == nullptr ? 0 : (DWORD) -1L, nullptr, 0)
        || aborted (request) || deadline.hasPassed())
    {
        response.stopped = aborted (request);
        return response;
    }

    DWORD status = 0, statusSize = sizeof (status);

    if (HttpQueryInfoW (handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize, nullptr))
        response.statusCode = (int) status;

    response.location = queryHeader (handle, HTTP_QUERY_LOCATION);

    if (response.statusCode != 200)
        return response;

    const auto expected = contentLength (handle);
    juce::int64 received = 0;
    constexpr DWORD bufferSize = 65536;
    juce::HeapBlock<char> buffer (bufferSize);

    // A read asks only for what has arrived, so the deadline and the abort are looked at again
    // with every piece: a read of more waits until it is all there, and a trickling server
    // would hold it far past both (wine 8 waits so even after the handle is closed). Waiting
    // for the next piece ends by the receive timeout when the server sends nothing more.
    for (;;)
    {
        if (aborted (request))
        {
            response.stopped = true;
            break;
        }

        if (deadline.hasPassed())
            break;

        DWORD ready = 0;

        if (! InternetQueryDataAvailable (handle, &ready, 0, 0))
        {
            response.stopped = aborted (request);
            break;
        }

        DWORD count = 0;

        if (ready > 0 && ! InternetReadFile (handle, buffer.get(), juce::jmin (ready, bufferSize), &count))
        {
            response.stopped = aborted (request);
            break;
        }

        if (count == 0)
        {
            // A closed connection ends like the body; the length tells them apart, and a
            // request past its deadline is never whole.
            response.complete = ! aborted (request) && ! deadline.hasPassed()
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

juce::File trustForTesting()
{
    const std::lock_guard<std::mutex> guard (trustLock);
    return trustedBundle;
}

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
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, long (juce::jmax (1, request.connectTimeoutMs)));
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, long (juce::jmax (1, request.stallTimeoutMs / 1000)));
    curl_easy_setopt (handle, CURLOPT_TIMEOUT_MS, long (juce::jmax (0, request.deadlineMs)));
    curl_easy_setopt (handle, CURLOPT_BUFFERSIZE, 65536L);
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt (handle, CURLOPT_XFERINFODATA, &transfer);

    if (bundle != juce::File())
    {
        curl_easy_setopt (handle, CURLOPT_CAINFO, bundlePath.c_str());
        curl_easy_setopt (handle, CURLOPT_CAPATH, nullptr);
    }

    const auto result = curl_easy_perform (handle);

    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = int (status);
    response.stopped = transfer.consumerStopped || aborted (request);
    response.complete = result == CURLE_OK && status == 200;

    curl_header* location = nullptr;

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
