#pragma once

#include "UpdateTestSupport.h"
#include "platform/HttpClient.h"
#include "platform/PlatformPaths.h"
#include "support/TempFolder.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace tsr::test
{

/** Counts change messages as the update dialog would receive them. */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** Sets an environment variable for the life of the object and restores the old value. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value)
        : variable (name), previous (juce::SystemStats::getEnvironmentVariable (name, {})),
          hadValue (std::getenv (name) != nullptr)
    {
        set (value, true);
    }

    ~ScopedEnvironment() { set (previous, hadValue); }

private:
    void set (const juce::String& value, bool present)
    {
#if JUCE_WINDOWS
        _putenv_s (variable.toRawUTF8(), present ? value.toRawUTF8() : "");
#else
        if (present)
            setenv (variable.toRawUTF8(), value.toRawUTF8(), 1);
        else
            unsetenv (variable.toRawUTF8());
#endif
    }

    juce::String variable, previous;
    bool hadValue;
};

/** Points the user folders (temporary and application data) into a fresh folder. */
class ScopedUserFolders
{
public:
    ScopedUserFolders() { platform::setFolderRootForTesting (temp.folder()); }
    ~ScopedUserFolders() { platform::setFolderRootForTesting ({}); }

    juce::File file (const juce::String& relativePath) const { return temp.file (relativePath); }

private:
    TempFolder temp;
};

/** The Python program behind the loopback HTTPS server: files from one folder, "/slow/NAME"
    in 16 KiB pieces 50 ms apart, "/trickle/NAME" a byte every 20 ms, "/redirect/NAME" to
    https on the same port, "/to-http/NAME" to plain http. It prints its port, then serves
    until it is killed or its time is up. */
constexpr const char* httpsServerScript = R"PY(
import http.server, os, ssl, sys, threading, time

root, cert, key, lifetime = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, headers=(), body=b""):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        port = self.server.server_address[1]
        for prefix, scheme in (("/redirect/", "https"), ("/to-http/", "http")):
            if path.startswith(prefix):
                return self.answer(302, [("Location", "%s://127.0.0.1:%d/%s" % (scheme, port, path[len(prefix):]))])
        pace = next(((prefix, piece, pause) for prefix, piece, pause in
                     (("/slow/", 16384, 0.05), ("/trickle/", 1, 0.02)) if path.startswith(prefix)), None)
        name = path[len(pace[0]):] if pace else path[1:]
        full = os.path.join(root, name)
        if not name or "/" in name or not os.path.isfile(full):
            return self.answer(404)
        data = open(full, "rb").read()
        if not pace:
            return self.answer(200, body=data)
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            for start in range(0, len(data), pace[1]):
                self.wfile.write(data[start:start + pace[1]])
                self.wfile.flush()
                time.sleep(pace[2])
        except OSError:
            pass # the client let go

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Timer(lifetime, lambda: os._exit(0)).start()
server.serve_forever()
)PY";

/** A loopback HTTPS server run by Debian's python3 with a certificate made by openssl for
    this test; stopped when the object goes. Linux only: the Windows build cannot start
    Linux programs. */
class HttpsTestServer
{
public:
    static bool canRun()
    {
#if JUCE_WINDOWS
        return false;
#else
        return juce::File ("/usr/bin/python3").existsAsFile() && juce::File ("/usr/bin/openssl").existsAsFile();
#endif
    }

    HttpsTestServer()
    {
        root().createDirectory();
        makeCertificate ("cert.pem", "key.pem");
        makeCertificate ("stranger.pem", "stranger-key.pem");
        temp.file ("server.py").replaceWithText (httpsServerScript);

        if (! process.start (juce::StringArray { "/usr/bin/python3", temp.file ("server.py").getFullPathName(),
                                                 root().getFullPathName(), certificate().getFullPathName(),
                                                 temp.file ("key.pem").getFullPathName(), "120" },
                             juce::ChildProcess::wantStdOut))
            return;

        // The port is the first line the server prints; it prints nothing else.
        juce::String line;
        char c = 0;

        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);

        port = line.trim().getIntValue();
    }

    ~HttpsTestServer() { process.kill(); }

    bool isRunning() const { return port > 0; }
    juce::String url (const juce::String& path) const { return "https://127.0.0.1:" + juce::String (port) + "/" + path; }
    juce::File root() const { return temp.file ("www"); }
    juce::File certificate() const { return temp.file ("cert.pem"); }
    juce::File strangerCertificate() const { return temp.file ("stranger.pem"); }

private:
    void makeCertificate (const char* certName, const char* keyName)
    {
        runProgram ({ "/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                      "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", temp.file (keyName).getFullPathName(),
                      "-out", temp.file (certName).getFullPathName() });
    }

    TempFolder temp;
    juce::ChildProcess process;
    int port = 0;
};

} // namespace tsr::test
