#pragma once

#include "UpdateTestSupport.h"
#include "platform/HttpClient.h"
#include "platform/PlatformPaths.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "update/Sha256File.h"
#include "update/UpdateManager.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace tsr::test
{

/** Runs the message loop until the manager's job has ended (the bound only a deadline against
    one that never does); the status it ended in. */
inline UpdateStatus waitForJob (UpdateManager& manager, int boundMs = 30000)
{
    pumpMessagesUntil ([&] {
        const auto s = manager.getStatus();
        return s != UpdateStatus::checking && s != UpdateStatus::downloading;
    }, boundMs);
    return manager.getStatus();
}

/** Leaves an installer in the download folder as a finished download would: "TessaraSetup.exe"
    of that many random bytes from the seed, which the release's file, size and SHA-256 then
    describe. The file, or none when it could not be written or hashed. */
inline juce::File placeDownloadedInstaller (size_t bytes, int seed, UpdateInfo& release)
{
    juce::MemoryBlock data (bytes);
    juce::Random (seed).fillBitsRandomly (data.getData(), data.getSize());
    const auto installer = UpdateManager::getDownloadFolder().getChildFile ("TessaraSetup.exe");

    if (! installer.getParentDirectory().createDirectory() || ! installer.replaceWithData (data.getData(), data.getSize()))
        return {};

    const std::atomic<bool> never { false };
    release.file = installer.getFileName();
    release.size = (juce::int64) data.getSize();
    release.sha256 = sha256OfFile (installer, never).value_or ("");
    return release.sha256.length() == 64 ? installer : juce::File();
}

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
    in 16 KiB pieces 50 ms apart, "/crawl/NAME" in 1 KiB pieces 50 ms apart, "/trickle/NAME" a byte every 50 ms, "/redirect/NAME" to
    https on the same host and port, "/to-http/NAME" to plain http. It writes its port into a
    file once it serves, and serves until a stop file appears or its time is up. */
constexpr const char* httpsServerScript = R"PY(
import http.server, os, ssl, sys, threading, time

root, cert, key, host, lifetime, port_file, stop_file = sys.argv[1:8]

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
                return self.answer(302, [("Location", "%s://%s:%d/%s" % (scheme, host, port, path[len(prefix):]))])
        pace = next(((prefix, piece, pause) for prefix, piece, pause in
                     (("/slow/", 16384, 0.05), ("/crawl/", 1024, 0.05), ("/trickle/", 1, 0.05)) if path.startswith(prefix)), None)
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

def stop_when_asked():
    end = time.time() + float(lifetime)
    while time.time() < end and not os.path.exists(stop_file):
        time.sleep(0.1)
    os._exit(0)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=stop_when_asked, daemon=True).start()
with open(port_file + ".new", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".new", port_file)
server.serve_forever()
)PY";

/** A folder both the test and the Linux programs it starts can reach: under wine the Windows
    build sees Linux's /tmp as Z:\tmp. Deleted with everything in it when the object goes. */
class SharedFolder
{
public:
    SharedFolder()
    {
#if JUCE_WINDOWS
        folder = juce::File ("Z:\\tmp").getChildFile ("tsr-https-" + juce::String::toHexString (juce::Random().nextInt64()));
#else
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("tsr-https-" + juce::String::toHexString (juce::Random().nextInt64()));
#endif
        folder.createDirectory();
    }

    ~SharedFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** The path as the Linux programs see it. */
    juce::String linuxPath (const juce::String& name) const
    {
        const auto path = file (name).getFullPathName();
#if JUCE_WINDOWS
        return path.fromFirstOccurrenceOf ("Z:", false, true).replaceCharacter ('\\', '/');
#else
        return path;
#endif
    }

private:
    juce::File folder;
};

/** The Linux program's path as the test starts it: under wine a Windows program starts a
    Linux one through drive Z:. */
inline juce::String linuxProgram (const char* path)
{
#if JUCE_WINDOWS
    return "Z:" + juce::String (path).replaceCharacter ('/', '\\');
#else
    return path;
#endif
}

/** Waits until the file has content; the bound is a deadline, not a measure. */
inline bool waitForFile (const juce::File& file, int boundMs = 30000)
{
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) boundMs;
         juce::Time::getMillisecondCounter() < end; juce::Thread::sleep (20))
        if (file.getSize() > 0)
            return true;

    return false;
}

/** The process's two certificates, made by openssl on first use: the one the tests trust
    (subject "tsr test server") and a stranger nobody trusts, with a subject of its own, since
    wine finds a root by its subject. Both name localhost and 127.0.0.1.

    Windows build under wine: WinINet trusts what the prefix's certificate store holds, and
    wine reads that store once per process, when it first checks a certificate. So the
    trusted certificate goes into the current user's "Root" store of the test's own wine
    prefix (through wine's reg.exe, a process of its own) before the first HTTPS request of
    the test program, and leaves it again when the program ends. On Windows itself nothing is
    changed: HttpsTestServer::canRun is false there. */
class TestCertificates
{
public:
    static const TestCertificates& get()
    {
        static const TestCertificates certificates;
        return certificates;
    }

    bool ready() const { return made; }

    SharedFolder folder;

private:
    TestCertificates()
    {
        made = makeCertificate ("cert", "tsr test server") && makeCertificate ("stranger", "tsr stranger");
#if JUCE_WINDOWS
        made = made && trustInWinePrefix (true);
#endif
    }

    ~TestCertificates()
    {
#if JUCE_WINDOWS
        if (made)
            trustInWinePrefix (false);
#endif
    }

    bool makeCertificate (const char* name, const char* subject)
    {
        const auto pem = juce::String (name) + ".pem";
        // Written under another name and renamed once whole: under wine the start of a Linux
        // program cannot be waited for, only its result.
        const auto script = "/usr/bin/openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                            "-days 1 -subj '/CN="
                            + juce::String (subject) + "' -addext 'subjectAltName=IP:127.0.0.1,DNS:localhost' -keyout '"
                            + folder.linuxPath (juce::String (name) + "-key.pem") + "' -out '"
                            + folder.linuxPath (pem + ".new") + "' 2>/dev/null && /usr/bin/openssl x509 -noout -fingerprint "
                            "-sha1 -in '" + folder.linuxPath (pem + ".new") + "' > '"
                            + folder.linuxPath (juce::String (name) + ".sha1") + "' && mv '" + folder.linuxPath (pem + ".new")
                            + "' '" + folder.linuxPath (pem) + "'";
        juce::ChildProcess shell;

        if (! shell.start (juce::StringArray { linuxProgram ("/bin/sh"), "-c", script }, 0))
            return false;

#if ! JUCE_WINDOWS
        shell.waitForProcessToFinish (60000);
#endif
        return waitForFile (folder.file (pem));
    }

#if JUCE_WINDOWS
    // The store keeps a certificate as a "Blob": its SHA-1 (property 3), then its DER form
    // (property 32), each as id, 1, length and bytes, little-endian.
    bool trustInWinePrefix (bool trust) const
    {
        juce::StringArray lines;
        folder.file ("cert.pem").readLines (lines);
        lines.removeString ("-----BEGIN CERTIFICATE-----");
        lines.removeString ("-----END CERTIFICATE-----");
        juce::MemoryOutputStream der;

        if (! juce::Base64::convertFromBase64 (der, lines.joinIntoString ("").trim()))
            return false;

        // "SHA1 Fingerprint=AB:CD:...", as openssl printed it.
        const auto thumbprint = folder.file ("cert.sha1").loadFileAsString().fromFirstOccurrenceOf ("=", false, false)
                                    .removeCharacters (":").trim().toUpperCase();

        if (thumbprint.length() != 40)
            return false;

        const auto key = "HKCU\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\" + thumbprint;
        juce::StringArray command { "reg", trust ? "add" : "delete", key };

        if (trust)
        {
            juce::MemoryOutputStream blob;
            blob.writeInt (3);
            blob.writeInt (1);
            blob.writeInt (20);
            juce::MemoryBlock digest;
            digest.loadFromHexString (thumbprint);
            blob << digest;
            blob.writeInt (32);
            blob.writeInt (1);
            blob.writeInt ((int) der.getDataSize());
            blob << der.getMemoryBlock();
            command.addArray ({ "/v", "Blob", "/t", "REG_BINARY", "/d", juce::String::toHexString (blob.getData(), (int) blob.getDataSize(), 0) });
        }

        command.add ("/f");
        juce::ChildProcess reg;
        return reg.start (command, 0) && reg.waitForProcessToFinish (60000) && reg.getExitCode() == 0;
    }
#endif

    bool made = false;
};

/** Under wine, not on Windows itself: only there may the test trust its own certificate. */
inline bool runsUnderWine()
{
#if JUCE_WINDOWS
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

/** A loopback HTTPS server run by Debian's python3 with the process's test certificate (or
    the stranger); stopped when the object goes. On Linux, and in the Windows build under
    wine, which starts the same Linux programs through drive Z:. Its address names localhost
    under wine, whose certificate check matches host names but not addresses. */
class HttpsTestServer
{
public:
    static bool canRun()
    {
#if JUCE_WINDOWS
        if (! runsUnderWine())
            return false;
#endif
        return juce::File (linuxProgram ("/usr/bin/python3")).existsAsFile()
               && juce::File (linuxProgram ("/usr/bin/openssl")).existsAsFile();
    }

    explicit HttpsTestServer (bool presentStranger = false)
    {
        const auto& certificates = TestCertificates::get();

        if (! certificates.ready())
            return;

        const auto name = presentStranger ? juce::String ("stranger") : juce::String ("cert");
        root().createDirectory();
        shared.file ("server.py").replaceWithText (httpsServerScript);

        if (! process.start (juce::StringArray { linuxProgram ("/usr/bin/python3"), shared.linuxPath ("server.py"),
                                                 shared.linuxPath ("www"), certificates.folder.linuxPath (name + ".pem"),
                                                 certificates.folder.linuxPath (name + "-key.pem"), host(), "120",
                                                 shared.linuxPath ("port"), shared.linuxPath ("stop") },
                             0))
            return;

        if (waitForFile (shared.file ("port")))
            port = shared.file ("port").loadFileAsString().trim().getIntValue();
    }

    ~HttpsTestServer()
    {
        shared.file ("stop").create();
#if ! JUCE_WINDOWS
        process.kill();
#endif
    }

    bool isRunning() const { return port > 0; }
    juce::String url (const juce::String& path) const { return "https://" + host() + ":" + juce::String (port) + "/" + path; }
    juce::File root() const { return shared.file ("www"); }
    juce::File certificate() const { return TestCertificates::get().folder.file ("cert.pem"); }

private:
    static juce::String host() { return runsUnderWine() ? "localhost" : "127.0.0.1"; }

    SharedFolder shared;
    juce::ChildProcess process;
    int port = 0;
};

} // namespace tsr::test
