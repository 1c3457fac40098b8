/*
 * Runs the tsr_manifest program as a child process and judges it by its exit code, its printed
 * text and the files it leaves behind. Each test starts with an empty folder, has keygen make a
 * key pair there, and hands files on by path from one command to the next, usually through sign
 * and then verify. On Linux, strace, stat and OpenSSL act as outside judges, so a mistake the tool
 * made alike in writing and in reading would still show.
 */
#include "UpdateTestSupport.h"
#include "support/TempFolder.h"
#include "update/Base64.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using test::ProgramResult;

constexpr const char* innerDocument =
    "{\n  \"app\": \"tessara\",\n  \"releases\": {\n    \"win-x64\": {\n      \"version\": \"1.7.0\",\n"
    "      \"released\": \"2026-11-02\",\n      \"notes\": \"Schneller laden \xe2\x80\x93 \xf0\x9f\x8e\xb9\",\n"
    "      \"file\": \"TessaraSetup-1.7.0.exe\",\n      \"url\": \"https://updates.example/TessaraSetup-1.7.0.exe\",\n"
    "      \"size\": 52428800,\n"
    "      \"sha256\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"\n    }\n  }\n}\n";

/** Drives tsr_manifest in a folder of its own; OpenSSL, where it can run, judges the keys and
    signatures the tool makes and makes some for the tool to judge. */
class ManifestTool : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing program is reported
    // once instead of through every later expectation.
    void SetUp() override
    {
        ASSERT_TRUE (test::manifestTool().existsAsFile()) << "build tsr_manifest first";
    }

    // Collects standard output and standard error together, so a test finds the version or the
    // refusal text whichever stream carries it. The text is trimmed, which lets tests compare it
    // without the final line break. If the program cannot be started, the caller gets a default
    // ProgramResult.
    ProgramResult tool (const juce::StringArray& arguments)
    {
        juce::StringArray command { test::manifestTool().getFullPathName() };
        command.addArray (arguments);
        juce::ChildProcess process;

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        ProgramResult result;
        result.output = test::readAllOutput (process).trim();
        // Asked for after the output has been read, because an exit code means something only once
        // the process has ended.
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    // Gives absolute paths, so the child process finds the files whatever its working directory
    // is.
    juce::String path (const char* name) const { return temp.file (name).getFullPathName(); }

    static bool haveOpenssl() { return test::opensslProgram().existsAsFile(); }

    // The output is not trimmed here as it is in tool(), so callers trim it before comparing.
    ProgramResult openssl (const juce::StringArray& arguments)
    {
        juce::StringArray command { test::opensslProgram().getFullPathName() };
        command.addArray (arguments);
        return test::runProgram (command);
    }

    // Writes the bytes exactly as given, which matters for text that gets signed. A failed
    // assertion leaves only this helper: the test is marked as failed but carries on after the
    // call.
    void writeBytes (const char* name, const void* data, size_t size)
    {
        ASSERT_TRUE (temp.file (name).replaceWithData (data, size));
    }

    // GoogleTest builds a new fixture for each test, so names such as private.pem can be used
    // again although keygen refuses to overwrite.
    test::TempFolder temp;
};

TEST_F (ManifestTool, SignsAndVerifiesWithItsOwnKeys)
{
    ASSERT_EQ (tool ({ "keygen", path ("private.pem"), path ("public.pem") }).exitCode, 0);
    // Only the public path is new here, so the refusal must come from the private key that already
    // exists. That key has to survive, as the signing below uses it.
    EXPECT_NE (tool ({ "keygen", path ("private.pem"), path ("other.pem") }).exitCode, 0); // never overwrites

    writeBytes ("inner.json", innerDocument, strlen (innerDocument));
    const auto signedResult = tool ({ "sign", path ("private.pem"), path ("inner.json"), path ("latest.json") });
    ASSERT_EQ (signedResult.exitCode, 0) << signedResult.output;
    EXPECT_EQ (signedResult.output, "1.7.0");

    // Raw UTF-8 in the document, no escapes.
    juce::MemoryBlock written;
    ASSERT_TRUE (temp.file ("latest.json").loadFileAsData (written));
    EXPECT_TRUE (written.toString().contains (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9")));
    EXPECT_FALSE (written.toString().contains ("\\u"));

    const auto checked = tool ({ "verify", path ("public.pem"), path ("latest.json") });
    EXPECT_EQ (checked.exitCode, 0);
    EXPECT_EQ (checked.output, "1.7.0");

    // The same key as the bare 60-character line the program carries.
    juce::StringArray pemLines;
    temp.file ("public.pem").readLines (pemLines);
    ASSERT_GE (pemLines.size(), 2);
    // An Ed25519 public key in this PEM form is 44 bytes of DER; Base64 turns them into 15 groups
    // of 4 characters, 60 in all, which fit on the single line after the header.
    EXPECT_EQ (pemLines[1].length(), 60);
    ASSERT_TRUE (temp.file ("bare.txt").replaceWithText (pemLines[1]));
    EXPECT_EQ (tool ({ "verify", path ("bare.txt"), path ("latest.json") }).output, "1.7.0");

    // Someone else's key refuses it, with the text and a non-zero exit.
    ASSERT_EQ (tool ({ "keygen", path ("stranger.pem"), path ("stranger.pub") }).exitCode, 0);
    const auto refused = tool ({ "verify", path ("stranger.pub"), path ("latest.json") });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_EQ (refused.output, "the signature is not valid");

    // Exit code 2 tells an unusable key file apart from a refused manifest, which gives 1.
    EXPECT_EQ (tool ({ "verify", path ("inner.json"), path ("latest.json") }).exitCode, 2); // not a key
}

TEST_F (ManifestTool, WritesNothingForAnIncompleteRelease)
{
    ASSERT_EQ (tool ({ "keygen", path ("private.pem"), path ("public.pem") }).exitCode, 0);
    // Well-formed JSON for the right app, but the release has nothing except a version, so the
    // refusal is about missing fields and not about syntax.
    const juce::String inner ("{\"app\": \"tessara\", \"releases\": {\"win-x64\": {\"version\": \"1.7\"}}}");
    ASSERT_TRUE (temp.file ("inner.json").replaceWithText (inner));

    const auto result = tool ({ "sign", path ("private.pem"), path ("inner.json"), path ("latest.json") });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.output, "the release is incomplete");
    EXPECT_FALSE (temp.file ("latest.json").exists());
}

// strace, from outside, shows how the private key's file comes into being: opened new
// (never through a file or link already there) and owner-only in the very call that creates
// it, so no other user can open it in between.
TEST_F (ManifestTool, KeygenCreatesThePrivateKeyOwnerOnly)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "needs /usr/bin/strace, which the Windows build cannot start";
#else
    ASSERT_TRUE (juce::File ("/usr/bin/strace").existsAsFile()) << "install strace";
    // -f follows child processes too, and -o sends the trace to a file, so it does not mix with
    // the tool's own output.
    const auto traced = test::runProgram ({ "/usr/bin/strace", "-f", "-qq", "-e", "trace=open,openat,creat",
                                            "-o", path ("trace.txt"), test::manifestTool().getFullPathName(),
                                            "keygen", path ("private.pem"), path ("public.pem") });
    ASSERT_EQ (traced.exitCode, 0) << traced.output;

    juce::StringArray lines, creations;
    temp.file ("trace.txt").readLines (lines);

    // Matching on "private" and not on the full name also catches a key first written under a name
    // like private.pem.tmp. Such a detour would break the count of one or the check of the quoted
    // path.
    for (const auto& line : lines)
        if (line.contains ("O_CREAT") && line.contains (temp.folder().getFullPathName()) && line.contains ("private"))
            creations.add (line);

    ASSERT_EQ (creations.size(), 1) << creations.joinIntoString ("\n");
    EXPECT_TRUE (creations[0].contains ("\"" + path ("private.pem") + "\"")) << creations[0];
    EXPECT_TRUE (creations[0].contains ("O_EXCL")) << creations[0];
    EXPECT_TRUE (creations[0].contains ("O_NOFOLLOW")) << creations[0];
    // The closing bracket ties the match to the last argument of the call, which is the mode.
    EXPECT_TRUE (creations[0].contains (", 0600)")) << creations[0];

    // The trace covers only the creation; this catches a mode changed afterwards.
    const auto mode = test::runProgram ({ "/usr/bin/stat", "-c", "%a", path ("private.pem") });
    EXPECT_EQ (mode.output.trim(), "600");
#endif
}

// A feed of nothing but brackets once took the tool down with the parser's stack.
TEST_F (ManifestTool, VerifyRefusesDeepNestingWithItsText)
{
    ASSERT_EQ (tool ({ "keygen", path ("private.pem"), path ("public.pem") }).exitCode, 0);

    // Arrays and objects are both tried, each 100000 levels deep and never closed: 100000 bytes of
    // "[" and 500000 bytes of the five-character object opening.
    for (const auto* open : { "[", "{\"a\":" })
    {
        ASSERT_TRUE (temp.file ("deep.json").replaceWithText (juce::String::repeatedString (open, 100000)));
        const auto result = tool ({ "verify", path ("public.pem"), path ("deep.json") });
        EXPECT_EQ (result.exitCode, 1) << open;
        EXPECT_EQ (result.output, "not an update manifest") << open;
    }
}

TEST_F (ManifestTool, OpensslAgreesOnKeysAndSignatures)
{
#if JUCE_WINDOWS
    // The skip returns from the test, so on Windows the rest is compiled but does not run.
    GTEST_SKIP() << "needs /usr/bin/openssl, which the Windows build cannot start";
#endif
    ASSERT_TRUE (haveOpenssl()) << "install openssl";

    // Our private key file is one OpenSSL reads, and it derives the same public key.
    ASSERT_EQ (tool ({ "keygen", path ("private.pem"), path ("public.pem") }).exitCode, 0);
    const auto derived = openssl ({ "pkey", "-in", path ("private.pem"), "-pubout" });
    ASSERT_EQ (derived.exitCode, 0);
    EXPECT_EQ (derived.output.trim(), temp.file ("public.pem").loadFileAsString().trim());

    // OpenSSL checks the signature of what the tool signed.
    writeBytes ("inner.json", innerDocument, strlen (innerDocument));
    ASSERT_EQ (tool ({ "sign", path ("private.pem"), path ("inner.json"), path ("latest.json") }).exitCode, 0);
    const auto manifest = juce::JSON::parse (temp.file ("latest.json"));
    std::vector<std::uint8_t> signature;
    // The manifest carries the signature as Base64, while pkeyutl wants the raw bytes in a file.
    ASSERT_TRUE (decodeBase64 (manifest["signature"].toString(), signature));
    writeBytes ("signature.bin", signature.data(), signature.size());
    // -rawin passes the message itself and not a digest of it. Checking against inner.json shows
    // that the tool signed the bytes of that file unchanged.
    EXPECT_EQ (openssl ({ "pkeyutl", "-verify", "-pubin", "-inkey", path ("public.pem"), "-rawin", "-in",
                          path ("inner.json"), "-sigfile", path ("signature.bin") })
                   .exitCode,
               0);

    // And the tool accepts what OpenSSL signed with a key OpenSSL made.
    ASSERT_EQ (openssl ({ "genpkey", "-algorithm", "ed25519", "-out", path ("openssl.pem") }).exitCode, 0);
    ASSERT_EQ (openssl ({ "pkey", "-in", path ("openssl.pem"), "-pubout", "-out", path ("openssl.pub") }).exitCode, 0);
    ASSERT_EQ (openssl ({ "pkeyutl", "-sign", "-inkey", path ("openssl.pem"), "-rawin", "-in", path ("inner.json"),
                          "-out", path ("openssl.sig") })
                   .exitCode,
               0);
    juce::MemoryBlock opensslSignature;
    ASSERT_TRUE (temp.file ("openssl.sig").loadFileAsData (opensslSignature));
    // The outer document is put together by hand, with the inner one as a JSON string.
    // Verification succeeds only if unquoting gives back exactly the bytes OpenSSL signed.
    const auto outer = "{\"format\": \"ovrix-update-1\", \"signed\": " + quoteJsonRaw (juce::String::fromUTF8 (innerDocument))
                       + ", \"signature\": \"" + juce::Base64::toBase64 (opensslSignature.getData(), opensslSignature.getSize()) + "\"}";
    ASSERT_TRUE (temp.file ("theirs.json").replaceWithText (outer, false, false, nullptr));
    EXPECT_EQ (tool ({ "verify", path ("openssl.pub"), path ("theirs.json") }).output, "1.7.0");
    // The same manifest fails under the tool's own key, so the acceptance above did depend on the
    // key.
    EXPECT_EQ (tool ({ "verify", path ("public.pem"), path ("theirs.json") }).exitCode, 1);
}

} // namespace
} // namespace tsr
