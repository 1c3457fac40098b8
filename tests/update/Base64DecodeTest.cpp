#include "update/Base64.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
struct DecodeCase
{
    const char* text;
    bool valid;
    const char* hex; // the bytes when valid
};

// "Man" is TWFu and "\xfb\xff" is +/8 or -_8: the RFC 4648 alphabets, written by hand.
constexpr std::array<DecodeCase, 22> decodeCases {{
    { "", true, "" },
    { "TWFu", true, "4d616e" },
    { "TWE=", true, "4d61" },
    { "TWE", true, "4d61" },          // pads are optional
    { "TQ==", true, "4d" },
    { "TQ", true, "4d" },
    { "TQ=", true, "4d" },            // and not matched to the length
    { "TR==", true, "4d" },           // left-over bits need not be zero
    { "+/8=", true, "fbff" },
    { "-_8", true, "fbff" },          // URL-safe
    { "-/8", true, "fbff" },          // both alphabets in one text
    { " T W\tF\nu\r\n", true, "4d616e" },
    { "TW\vFu\f", true, "4d616e" },
    { "TQ== ", true, "4d" },          // white space after the pads
    { "T", false, "" },               // one value character past a multiple of four
    { "TWFuT", false, "" },
    { "TQ===", false, "" },           // three pads
    { "TQ=Q", false, "" },            // a value after a pad
    { "TW.u", false, "" },
    { "TWFu\xc2\xa0", false, "" },    // a non-breaking space is not the C library's space
    { "=", true, "" },
    { "==", true, "" },
}};

TEST (Base64Decode, FollowsTheDecodingRules)
{
    for (const auto& c : decodeCases)
    {
        std::vector<std::uint8_t> bytes { 1, 2, 3 }; // emptied first
        const auto valid = decodeBase64 (juce::String::fromUTF8 (c.text), bytes);
        EXPECT_EQ (valid, c.valid) << c.text;

        if (c.valid)
            EXPECT_EQ (juce::String::toHexString (bytes.data(), (int) bytes.size(), 0), juce::String (c.hex)) << c.text;
        else
            EXPECT_TRUE (bytes.empty()) << c.text;
    }
}

TEST (Base64Decode, ReadsWhatJuceWrites)
{
    juce::Random random (23);

    for (int length = 0; length < 70; ++length)
    {
        juce::MemoryBlock original ((size_t) length);

        for (int i = 0; i < length; ++i)
            static_cast<std::uint8_t*> (original.getData())[i] = (std::uint8_t) random.nextInt (256);

        const auto text = juce::Base64::toBase64 (original.getData(), original.getSize());
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE (decodeBase64 (text, bytes)) << text;
        EXPECT_EQ (juce::MemoryBlock (bytes.data(), bytes.size()), original) << text;

        // The same bytes in the URL-safe alphabet without pads.
        const auto urlSafe = text.replaceCharacters ("+/", "-_").trimCharactersAtEnd ("=");
        ASSERT_TRUE (decodeBase64 (urlSafe, bytes)) << urlSafe;
        EXPECT_EQ (juce::MemoryBlock (bytes.data(), bytes.size()), original) << urlSafe;
    }
}

} // namespace
} // namespace tsr
