#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

#if ! JUCE_WINDOWS
 #include <sys/socket.h>
#endif

namespace tsr::test
{

/** A plain HTTP server on 127.0.0.1 inside the test process, so the Windows build too drives
    its real HTTP stack (WinINet) end to end. Answers GET requests from a table of canned
    answers (404 for the rest), one connection at a time, closing each after its answer. A
    trickling answer keeps its connection until the client lets go or the server stops. */
class LoopbackHttpServer : private juce::Thread
{
public:
    struct Answer
    {
        int status = 200;
        juce::String location;
        juce::MemoryBlock body;
        int trickleMs = 0; // above 0: the body goes out a byte at a time, this far apart
    };

    LoopbackHttpServer() : juce::Thread ("loopback http")
    {
        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        stopThread (5000);
        listener.close();
    }

    int port() const { return listener.getBoundPort(); }
    juce::String url (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port()) + "/" + path; }

    void set (const juce::String& path, Answer answer)
    {
        const juce::ScopedLock guard (lock);
        answers[path] = std::move (answer);
    }

    int requestsFor (const juce::String& path) const
    {
        const juce::ScopedLock guard (lock);
        const auto found = counts.find (path);
        return found == counts.end() ? 0 : found->second;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (listener.waitUntilReady (true, 100) != 1)
                continue;

            const std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client != nullptr)
                serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::String request;
        char buffer[4096];

        while (! request.contains ("\r\n\r\n") && client.waitUntilReady (true, 2000) == 1)
        {
            const auto got = client.read (buffer, sizeof (buffer), false);

            if (got <= 0)
                return;

            request += juce::String (juce::CharPointer_UTF8 (buffer), (size_t) got);
        }

        const auto path = request.fromFirstOccurrenceOf ("GET /", false, false).upToFirstOccurrenceOf (" ", false, false);
        Answer answer;
        answer.status = 404;

        {
            const juce::ScopedLock guard (lock);
            ++counts[path];

            if (const auto found = answers.find (path); found != answers.end())
                answer = found->second;
        }

        juce::String head;
        head << "HTTP/1.1 " << answer.status << (answer.status == 200 ? " OK" : " Other") << "\r\n"
             << "Content-Length: " << (int) answer.body.getSize() << "\r\n"
             << "Connection: close\r\n";

        if (answer.location.isNotEmpty())
            head << "Location: " << answer.location << "\r\n";

        head << "\r\n";

        if (! writeAll (client, head.toRawUTF8(), head.getNumBytesAsUTF8()))
            return;

        if (answer.trickleMs <= 0)
            writeAll (client, answer.body.getData(), answer.body.getSize());
        else
            for (size_t i = 0; i < answer.body.getSize() && ! threadShouldExit(); ++i)
            {
                wait (answer.trickleMs);

                if (! writeAll (client, static_cast<const char*> (answer.body.getData()) + i, 1))
                    break;
            }

        // Closing at once could reset the connection before the client has read it all:
        // wait for the client to close its end first.
        while (client.waitUntilReady (true, 2000) == 1 && client.read (buffer, sizeof (buffer), false) > 0)
        {
        }
    }

    static bool writeAll (juce::StreamingSocket& client, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            // The socket may not block: a full send buffer is waited out, not an error.
            if (client.waitUntilReady (false, 5000) != 1)
                return false;

            const auto count = (int) juce::jmin<size_t> (size, 65536);
#if JUCE_WINDOWS
            const auto written = client.write (bytes, count);
#else
            // A client that let go of a trickling answer must not end the test with SIGPIPE.
            const auto written = (int) ::send (client.getRawSocketHandle(), bytes, (size_t) count, MSG_NOSIGNAL);
#endif

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }

    juce::StreamingSocket listener;
    juce::CriticalSection lock;
    std::map<juce::String, Answer> answers;
    std::map<juce::String, int> counts;
};

} // namespace tsr::test
