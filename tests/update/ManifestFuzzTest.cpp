#include "UpdateTestSupport.h"
#include "update/Base64.h"
#include "update/UpdateManifest.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
const juce::StringArray failureTexts { "not an update manifest", "no signature", "the signature is not valid",
                                       "the manifest is for another program", "no release for Windows",
                                       "the release is incomplete" };

constexpr std::array<juce::juce_wchar, 14> replacements { '"', '\\', '{', '}', '[', ']', ':', ',', '0', 'A',
                                                          ' ', 0x7f, 0xe9, 0x1f3b9 };

/** Broken copies of one good manifest, character by character: cut short, one character
    repeated, one character replaced. */
class ManifestFuzz : public ::testing::Test
{
protected:
    ManifestSigner signer = test::freshSigner();
    juce::String good = signer.signManifest (
        "{\"app\": \"tessara\", \"releases\": {\"win-x64\": {\"version\": \"1.7.0\", \"released\": \"2026\", "
        "\"notes\": \"n\", \"file\": \"s.exe\", \"url\": \"https://u.example/s\", \"size\": 7, "
        "\"sha256\": \"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08\"}}}");

    void expectClearOutcome (const juce::String& text)
    {
        juce::String error;
        const auto release = parseUpdateManifest (text, signer.publicKey(), error);

        if (release)
            EXPECT_TRUE (isCompleteRelease (*release)) << text;
        else
            EXPECT_TRUE (failureTexts.contains (error)) << error << " for " << text;
    }
};

TEST_F (ManifestFuzz, BrokenManifestsFailWithOneOfTheSixTexts)
{
    juce::String error;
    ASSERT_TRUE (parseUpdateManifest (good, signer.publicKey(), error).has_value()) << error;

    for (int i = 0; i <= good.length(); ++i)
    {
        expectClearOutcome (good.substring (0, i));
        expectClearOutcome (good.substring (i));

        if (i == good.length())
            break;

        expectClearOutcome (good.substring (0, i + 1) + good.substring (i));

        for (const auto c : replacements)
            expectClearOutcome (good.substring (0, i) + juce::String::charToString (c) + good.substring (i + 1));
    }
}

TEST (Base64Fuzz, RandomTextsDecodeOrFailCleanly)
{
    constexpr const char* alphabet = "ABCXYZabcxyz0189+-/_= \t\r\n.!\xc3\xa9";
    const auto characters = juce::String::fromUTF8 (alphabet);
    juce::Random random (24);

    for (int round = 0; round < 20000; ++round)
    {
        juce::String text;
        const auto length = random.nextInt (40);
        int values = 0, pads = 0;
        bool foreign = false, valueAfterPad = false;

        for (int i = 0; i < length; ++i)
        {
            const auto c = characters[random.nextInt (characters.length())];
            text << juce::String::charToString (c);

            if (c == '=')
                ++pads;
            else if (juce::String ("ABCXYZabcxyz0189+-/_").containsChar (c))
            {
                valueAfterPad = valueAfterPad || pads > 0;
                ++values;
            }
            else if (! juce::String (" \t\r\n").containsChar (c))
                foreign = true;
        }

        std::vector<std::uint8_t> bytes;
        const auto valid = decodeBase64 (text, bytes);
        // The rules, counted independently of the decoder.
        EXPECT_EQ (valid, ! foreign && ! valueAfterPad && pads <= 2 && values % 4 != 1) << text;
        EXPECT_EQ (bytes.size(), valid ? size_t (values * 6 / 8) : 0u) << text;
    }
}

} // namespace
} // namespace tsr
