#include "UpdateTestSupport.h"
#include "update/Base64.h"
#include "update/UpdateManifest.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
constexpr const char* incomplete = "the release is incomplete";
constexpr const char* badSignature = "the signature is not valid";

// SHA-256 of "test", a value anyone can check with sha256sum.
constexpr const char* goodSha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

/** Signs inner documents with a key pair made for this test and reads them back. */
class ManifestRules : public ::testing::Test
{
protected:
    ManifestSigner signer = test::freshSigner();

    std::optional<UpdateInfo> read (const juce::String& manifest, juce::String& error) const
    {
        return parseUpdateManifest (manifest, signer.publicKey(), error);
    }

    /** The result as one text: the version when accepted, else the failure text. */
    juce::String outcome (const juce::String& manifest) const
    {
        juce::String error;
        const auto release = read (manifest, error);
        return release ? release->version : error;
    }

    juce::String outer (const juce::String& format, const juce::String& inner, const juce::String& signature) const
    {
        return "{\"format\": " + quoteJsonRaw (format) + ", \"signed\": " + quoteJsonRaw (inner)
               + ", \"signature\": " + quoteJsonRaw (signature) + "}";
    }

    std::array<std::uint8_t, 64> signatureOf (const juce::String& inner) const
    {
        return signer.sign (inner.toRawUTF8(), inner.getNumBytesAsUTF8());
    }
};

struct ReleaseCase
{
    const char* version;
    const char* file;
    const char* url;
    const char* size; // JSON text
    const char* sha256;
    const char* expected; // the version when accepted, else the failure text
};

juce::String releaseJson (const ReleaseCase& c)
{
    return juce::String ("{\"version\": ") + quoteJsonRaw (c.version) + ", \"released\": \"2026-11-02\", "
           + "\"notes\": \"Faster loading.\", \"file\": " + quoteJsonRaw (c.file) + ", \"url\": "
           + quoteJsonRaw (c.url) + ", \"size\": " + c.size + ", \"sha256\": " + quoteJsonRaw (c.sha256) + "}";
}

juce::String innerWithRelease (const juce::String& release)
{
    return "{\"app\": \"tessara\", \"releases\": {\"win-x64\": " + release + "}}";
}

constexpr const char* https = "https://updates.example/tessara/TessaraSetup.exe";
constexpr const char* file = "TessaraSetup-1.7.0.exe";

constexpr std::array<ReleaseCase, 50> releaseCases {{
    { "1.7.0", file, https, "52428800", goodSha, "1.7.0" },
    { "1.7.0", file, https, "52428800", "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", "1.7.0" },
    { "1.7.0", file, https, "52428800", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a0", incomplete },
    { "1.7.0", file, https, "52428800", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a080", incomplete },
    { "1.7.0", file, https, "52428800", "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a0g", incomplete },
    { "1.7.0", file, https, "52428800", "", incomplete },
    // versions
    { "1.7", file, https, "1", goodSha, incomplete },
    { "1.7.0a", file, https, "1", goodSha, incomplete },
    { "1.7-0.1", file, https, "1", goodSha, incomplete },
    { "v1.7.0", file, https, "1", goodSha, incomplete },
    { "1.7.0.2", file, https, "1", goodSha, "1.7.0.2" },
    { "10.20.30", file, https, "1", goodSha, "10.20.30" },
    { "", file, https, "1", goodSha, incomplete },
    // sizes: a JSON number or a numeric string, above zero
    { "1.7.0", file, https, "0", goodSha, incomplete },
    { "1.7.0", file, https, "-5", goodSha, incomplete },
    { "1.7.0", file, https, "\"1024\"", goodSha, "1.7.0" },
    { "1.7.0", file, https, "\"many\"", goodSha, incomplete },
    { "1.7.0", file, https, "5000000000", goodSha, "1.7.0" },
    { "1.7.0", file, https, "1e300", goodSha, incomplete },
    { "1.7.0", file, https, "null", goodSha, incomplete },
    // addresses
    { "1.7.0", file, "http://127.0.0.1:8080/TessaraSetup.exe", "1", goodSha, "1.7.0" },
    { "1.7.0", file, "http://localhost:8443/TessaraSetup.exe", "1", goodSha, "1.7.0" },
    { "1.7.0", file, "http://localhost/TessaraSetup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "http://localhost:/TessaraSetup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "http://localhost:@host.example/x", "1", goodSha, incomplete },
    { "1.7.0", file, "http://127.0.0.1:80@host.example/x", "1", goodSha, incomplete },
    { "1.7.0", file, "http://127.0.0.1:99999/x", "1", goodSha, incomplete },
    { "1.7.0", file, "http://127.0.0.1.host.example:80/x", "1", goodSha, incomplete },
    { "1.7.0", file, "http://localhost:8080\\@host.example/x", "1", goodSha, incomplete },
    { "1.7.0", file, "http://updates.example/TessaraSetup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "HTTPS://updates.example/TessaraSetup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "Https://updates.example/TessaraSetup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "ftp://updates.example/TessaraSetup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "https://", "1", goodSha, incomplete },
    { "1.7.0", file, "https://updates.example/Tessara Setup.exe", "1", goodSha, incomplete },
    { "1.7.0", file, "", "1", goodSha, incomplete },
    // file names: a plain name inside the download folder
    { "1.7.0", "setup.exe", https, "1", goodSha, "1.7.0" },
    { "1.7.0", "CONSOLE.exe", https, "1", goodSha, "1.7.0" },
    { "1.7.0", "..\\setup.exe", https, "1", goodSha, incomplete },
    { "1.7.0", "sub/setup.exe", https, "1", goodSha, incomplete },
    { "1.7.0", "C:setup.exe", https, "1", goodSha, incomplete },
    { "1.7.0", "setup?.exe", https, "1", goodSha, incomplete },
    { "1.7.0", "", https, "1", goodSha, incomplete },
    { "1.7.0", "..", https, "1", goodSha, incomplete },
    { "1.7.0", "setup.exe.", https, "1", goodSha, incomplete },
    { "1.7.0", "setup.exe ", https, "1", goodSha, incomplete },
    { "1.7.0", "NUL", https, "1", goodSha, incomplete },
    { "1.7.0", "com1.exe", https, "1", goodSha, incomplete },
    { "1.7.0", "Lpt9 .tar.gz", https, "1", goodSha, incomplete },
    { "1.7.0", "setup\t.exe", https, "1", goodSha, incomplete },
}};

TEST_F (ManifestRules, EveryReleaseFieldFollowsItsRule)
{
    for (const auto& c : releaseCases)
    {
        const auto inner = innerWithRelease (releaseJson (c));
        EXPECT_EQ (outcome (signer.signManifest (inner)), juce::String (c.expected)) << inner;
    }
}

TEST_F (ManifestRules, AcceptedReleaseKeepsEveryFieldWithTheHashInLowerCase)
{
    const auto inner = innerWithRelease (releaseJson ({ "1.7.0", file, https, "\"52428800\"",
                                                        "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08",
                                                        "" }));
    juce::String error ("untouched");
    const auto release = read (signer.signManifest (inner), error);
    ASSERT_TRUE (release.has_value());
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (release->version, "1.7.0");
    EXPECT_EQ (release->released, "2026-11-02");
    EXPECT_EQ (release->notes, "Faster loading.");
    EXPECT_EQ (release->file, file);
    EXPECT_EQ (release->url, https);
    EXPECT_EQ (release->size, 52428800);
    EXPECT_EQ (release->sha256, goodSha);
}

enum class Signature
{
    standard,
    urlSafeWithoutPads,
    spacedAndBroken,
    scalarEqualToOrder,
    scalarAboveOrder,
    otherKey,
    absent,
    notBase64,
};

struct DocumentCase
{
    const char* format;
    const char* inner;
    Signature signature;
    const char* expected;
};

constexpr const char* format = "ovrix-update-1";
constexpr const char* wholeRelease = "{\"app\": \"tessara\", \"releases\": {\"win-x64\": "
                                     "{\"version\": \"1.7.0\", \"file\": \"setup.exe\", \"url\": \"https://u.example/s\", "
                                     "\"size\": 1000, \"sha256\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}}}";
constexpr const char* splitRelease = "{\"app\": \"tessara\", \"version\": \"1.8.0\", \"released\": \"2027-01-05\", "
                                     "\"platforms\": {\"win-x64\": {\"file\": \"setup.exe\", \"url\": \"https://u.example/s\", "
                                     "\"size\": 1000, \"sha256\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}}}";
constexpr const char* splitWithoutVersion = "{\"app\": \"tessara\", \"platforms\": {\"win-x64\": {\"version\": \"1.8.0\", "
                                            "\"file\": \"setup.exe\", \"url\": \"https://u.example/s\", \"size\": 1000, "
                                            "\"sha256\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}}}";

constexpr std::array<DocumentCase, 20> documentCases {{
    { format, wholeRelease, Signature::standard, "1.7.0" },
    { "OVRIX-UPDATE-1", wholeRelease, Signature::standard, "not an update manifest" },
    { "ovrix-update-2", wholeRelease, Signature::standard, "not an update manifest" },
    { format, wholeRelease, Signature::urlSafeWithoutPads, "1.7.0" },
    { format, wholeRelease, Signature::spacedAndBroken, "1.7.0" },
    { format, wholeRelease, Signature::scalarEqualToOrder, badSignature },
    { format, wholeRelease, Signature::scalarAboveOrder, badSignature },
    { format, wholeRelease, Signature::otherKey, badSignature },
    { format, wholeRelease, Signature::absent, badSignature },
    { format, wholeRelease, Signature::notBase64, "no signature" },
    { format, "", Signature::standard, "no signature" },
    { format, splitRelease, Signature::standard, "1.8.0" },
    { format, splitWithoutVersion, Signature::standard, incomplete },
    { format, "{\"app\": \"Tessara\", \"releases\": {}}", Signature::standard, "the manifest is for another program" },
    { format, "{\"releases\": {}}", Signature::standard, "the manifest is for another program" },
    { format, "not json at all", Signature::standard, "the manifest is for another program" },
    { format, "{\"app\": \"tessara\", \"releases\": {\"linux-x64\": {}}}", Signature::standard, "no release for Windows" },
    { format, "{\"app\": \"tessara\", \"releases\": {\"win-x64\": \"1.7.0\"}}", Signature::standard, "no release for Windows" },
    { format, "{\"app\": \"tessara\", \"releases\": {\"win-x64\": [1, 2]}}", Signature::standard, "no release for Windows" },
    { format, "{\"app\": \"tessara\"}", Signature::standard, "no release for Windows" },
}};

// S + L, little-endian.
void addGroupOrder (std::uint8_t* scalar)
{
    const auto order = test::fromHex ("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    unsigned carry = 0;

    for (size_t i = 0; i < 32; ++i)
    {
        const auto sum = unsigned (scalar[i]) + order[i] + carry;
        scalar[i] = std::uint8_t (sum);
        carry = sum >> 8;
    }
}

TEST_F (ManifestRules, OuterDocumentAndLayoutsFailInStepOrder)
{
    const auto other = test::freshSigner();

    for (const auto& c : documentCases)
    {
        const juce::String inner (c.inner);
        auto signature = c.signature == Signature::otherKey
                             ? other.sign (inner.toRawUTF8(), inner.getNumBytesAsUTF8())
                             : signatureOf (inner);

        if (c.signature == Signature::scalarEqualToOrder)
        {
            std::fill (signature.begin() + 32, signature.end(), 0);
            addGroupOrder (signature.data() + 32);
        }
        else if (c.signature == Signature::scalarAboveOrder)
        {
            addGroupOrder (signature.data() + 32);
        }

        auto text = encodeBase64 (signature.data(), signature.size());

        if (c.signature == Signature::urlSafeWithoutPads)
            text = text.replaceCharacters ("+/", "-_").trimCharactersAtEnd ("=");
        else if (c.signature == Signature::spacedAndBroken)
            text = text.substring (0, 10) + "\r\n  " + text.substring (10, 50) + " \t" + text.substring (50);
        else if (c.signature == Signature::notBase64)
            text = text.substring (0, 20) + "!" + text.substring (21);

        const auto manifest = c.signature == Signature::absent
                                  ? "{\"format\": " + quoteJsonRaw (c.format) + ", \"signed\": " + quoteJsonRaw (inner) + "}"
                                  : outer (c.format, inner, text);
        EXPECT_EQ (outcome (manifest), juce::String (c.expected)) << manifest;
    }
}

TEST_F (ManifestRules, WhatIsNotAnObjectIsNotAManifest)
{
    for (const auto* text : { "", "[]", "\"ovrix-update-1\"", "{\"format\": \"ovrix-update-1\"", "null", "42" })
        EXPECT_EQ (outcome (text), "not an update manifest") << text;
}

// Every single byte of the signed text counts, white space between JSON tokens included.
TEST_F (ManifestRules, OneChangedByteOfTheSignedTextBreaksTheSignature)
{
    const juce::String inner (wholeRelease);
    const auto signature = encodeBase64 (signatureOf (inner).data(), 64);
    ASSERT_EQ (outcome (outer (format, inner, signature)), "1.7.0");

    for (int i = 0; i < inner.length(); ++i)
    {
        const auto c = inner[i];
        const auto changed = inner.substring (0, i) + juce::String::charToString (c == 'x' ? 'y' : 'x')
                             + inner.substring (i + 1);
        EXPECT_EQ (outcome (outer (format, changed, signature)), badSignature) << "byte " << i;
    }
}

// Raw UTF-8 outside the basic plane must survive the JSON reader byte for byte.
TEST_F (ManifestRules, NotesOutsideAsciiVerifyAndReadBack)
{
    const auto notes = juce::String::fromUTF8 ("Neue Kl\xc3\xa4nge \xe2\x80\x93 \xe9\x9f\xb3 \xf0\x9f\x8e\xb9 \xf0\x9d\x84\x9e");
    const auto inner = "{\"app\": \"tessara\", \"version\": \"1.7.0\", \"notes\": " + quoteJsonRaw (notes)
                       + ", \"platforms\": {\"win-x64\": {\"file\": \"setup.exe\", \"url\": \"https://u.example/s\", "
                         "\"size\": 1000, \"sha256\": \""
                       + goodSha + "\"}}}";
    const auto manifest = signer.signManifest (inner);

    EXPECT_TRUE (manifest.contains (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9")));
    EXPECT_FALSE (manifest.contains ("\\u"));

    juce::String error;
    const auto release = read (manifest, error);
    ASSERT_TRUE (release.has_value()) << error;
    EXPECT_EQ (release->notes, notes);
}

} // namespace
} // namespace tsr
