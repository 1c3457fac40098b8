/*
 * Feeds known-good Ed25519 signatures to verifyEd25519, then spoils them one part at a time
 * (signature, message, key, length) and expects each spoiled input to be refused. Inputs are
 * written as hex: fromHex turns them into bytes, keyFromHex fills the fixed-size key, and verifies
 * passes the lot to the verifier. The import tests go the other way in, from Base64 key text to
 * the same key type, and also check what a failed import leaves behind. The tests share constant
 * vectors only and change copies, so their order does not matter.
 */
#include "UpdateTestSupport.h"
#include "update/Ed25519.h"
#include "update/UpdateFeedKey.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
using test::fromHex;

// All three fields are hex. A signature is R in bytes 0 to 31 and the scalar S in bytes 32 to 63,
// little-endian; the tests below rely on that split.
struct RfcVector
{
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032 section 7.1, TEST 1 to TEST 3.
constexpr std::array<RfcVector, 3> rfcVectors {{
    { "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
    { "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
    { "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
      "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
}};

// The copy runs for as many bytes as hex decodes to, so hex must not give more than the key holds;
// a shorter one would leave the tail zero.
Ed25519PublicKey keyFromHex (const char* hex)
{
    Ed25519PublicKey key {};
    const auto bytes = fromHex (hex);
    std::copy (bytes.begin(), bytes.end(), key.begin());
    return key;
}

// An empty message has size 0 and a data pointer that may be null, which the verifier has to
// accept.
bool verifies (const std::vector<std::uint8_t>& signature, const std::vector<std::uint8_t>& message,
               const Ed25519PublicKey& key)
{
    return verifyEd25519 (signature.data(), signature.size(), message.data(), message.size(), key);
}

// S + L, little-endian: the same point equation holds, so only the range check refuses it.
std::vector<std::uint8_t> withScalarPlusOrder (std::vector<std::uint8_t> signature)
{
    const auto order = fromHex ("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    unsigned carry = 0;

    // Adds from the least significant byte up. For the second vector: 08 + ed = f5 with no carry,
    // 5a + d3 = 12d, stored as 2d with carry 1, then c1 + f5 + 1 = 1b7. S is below L, so the sum
    // stays below 2^254 and the last byte carries nothing out.
    for (size_t i = 0; i < 32; ++i)
    {
        const auto sum = unsigned (signature[32 + i]) + order[i] + carry;
        signature[32 + i] = std::uint8_t (sum);
        carry = sum >> 8;
    }

    return signature;
}

TEST (Ed25519Verify, AcceptsTheRfcVectorsAndRefusesEveryChange)
{
    for (const auto& v : rfcVectors)
    {
        const auto key = keyFromHex (v.publicKey);
        auto signature = fromHex (v.signature);
        auto message = fromHex (v.message);
        ASSERT_EQ (signature.size(), 64u);
        EXPECT_TRUE (verifies (signature, message, key)) << v.publicKey;

        for (size_t byte = 0; byte < signature.size(); ++byte)
        {
            auto changed = signature;
            // In S the flip never leaves the valid range: the top bytes 0b, 00 and 0a become 0a,
            // 01 and 0b, still under the order's 10. So the point equation, not the range check,
            // must refuse these.
            changed[byte] ^= 0x01;
            EXPECT_FALSE (verifies (changed, message, key)) << v.publicKey << " signature byte " << byte;
        }

        auto longer = message;
        longer.push_back (0);
        EXPECT_FALSE (verifies (signature, longer, key)) << v.publicKey;

        auto otherKey = key;
        otherKey[5] ^= 0x20;
        EXPECT_FALSE (verifies (signature, message, otherKey)) << v.publicKey;
    }
}

TEST (Ed25519Verify, RefusesScalarsAtOrAboveTheGroupOrder)
{
    const auto& v = rfcVectors[1];
    const auto key = keyFromHex (v.publicKey);
    const auto message = fromHex (v.message);
    const auto signature = fromHex (v.signature);

    auto equalToOrder = signature;
    const auto order = fromHex ("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    // The smallest value out of range. It counts as S = 0 in the equation, which fails too, so the
    // S + L case below is the one that isolates the range check.
    std::copy (order.begin(), order.end(), equalToOrder.begin() + 32);
    EXPECT_FALSE (verifies (equalToOrder, message, key));

    EXPECT_FALSE (verifies (withScalarPlusOrder (signature), message, key));

    auto allOnes = signature;
    std::fill (allOnes.begin() + 32, allOnes.end(), 0xff);
    EXPECT_FALSE (verifies (allOnes, message, key));
}

TEST (Ed25519Verify, NeedsExactlySixtyFourSignatureBytes)
{
    const auto& v = rfcVectors[2];
    const auto key = keyFromHex (v.publicKey);
    const auto message = fromHex (v.message);
    auto signature = fromHex (v.signature);

    auto shorter = signature;
    shorter.pop_back();
    EXPECT_FALSE (verifies (shorter, message, key));

    // The first 64 bytes are still a valid signature, so a verifier that ignored the surplus would
    // accept this.
    signature.push_back (0);
    EXPECT_FALSE (verifies (signature, message, key));
    EXPECT_FALSE (verifyEd25519 (nullptr, 64, message.data(), message.size(), key));
}

// A key that failed to import stays all zero; nothing may verify against it, nor against a
// key of small order that every signature with R = identity and S = 0 would satisfy.
TEST (Ed25519Verify, ZeroAndSmallOrderKeysVerifyNothing)
{
    const Ed25519PublicKey zero {};
    const auto message = fromHex ("af82");

    std::vector<std::uint8_t> identity (64, 0);
    identity[0] = 1; // the neutral point's encoding, S = 0
    EXPECT_FALSE (verifies (identity, message, zero));

    Ed25519PublicKey neutral {};
    // With this key the hash term vanishes for every message, so the identity signature satisfies
    // the equation and the key itself must be refused.
    neutral[0] = 1;
    EXPECT_FALSE (verifies (identity, message, neutral));

    for (const auto& v : rfcVectors)
        EXPECT_FALSE (verifies (fromHex (v.signature), fromHex (v.message), zero));
}

struct ImportCase
{
    const char* text;
    bool imports;
};

TEST (Ed25519Import, ReadsBareAndArmouredKeysOnly)
{
    const auto expected = keyFromHex ("b45f54a196359d27113712a2a99d2eff065b82293fd38c0dd2072bde6c246c2a");

    // A good text decodes to 44 bytes: a 12-byte DER prefix (the first 16 characters) and the 32
    // key bytes.
    const std::array<ImportCase, 10> cases {{
        { "MCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo=", true },
        { "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo=\n-----END PUBLIC KEY-----\n", true },
        { "-----BEGIN PUBLIC KEY-----\r\n  MCowBQYDK2VwAyEAtF9Uo\r  ZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo=  \r\n-----END PUBLIC KEY-----", true },
        { "MCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u_wZbgik_04wN0gcr3mwkbCo", true },
        { "MCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkb", false },      // 42 bytes
        { "MCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCoAAAA", false }, // 47 bytes
        { "MCowBQYDK2VxAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo=", false },   // Ed448's identifier
        { "tF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo=", false },                   // no DER prefix
        { "MCowBQYDK2VwAyEAtF9UoZY1nScRNxKiqZ0u/wZbgik/04wN0gcr3mwkbCo!", false },
        { "", false },
    }};

    for (const auto& c : cases)
    {
        Ed25519PublicKey key {};
        // A nonzero filler shows up a partial write: a refused import must leave every byte as it
        // was.
        std::fill (key.begin(), key.end(), 0x5a);
        EXPECT_EQ (importEd25519PublicKey (c.text, key), c.imports) << c.text;

        if (c.imports)
            EXPECT_EQ (key, expected) << c.text;
        else
            EXPECT_TRUE (std::all_of (key.begin(), key.end(), [] (auto b) { return b == 0x5a; })) << c.text;
    }
}

TEST (Ed25519Import, TheBuiltInKeyIsSixtyCharactersAndImports)
{
    // 44 bytes make 15 Base64 groups of four, the last with one pad: 60 characters, with no armour
    // or line breaks.
    EXPECT_EQ (juce::String (updateFeedPublicKey).length(), 60);
    Ed25519PublicKey key {};
    EXPECT_TRUE (importEd25519PublicKey (updateFeedPublicKey, key));
    EXPECT_FALSE (std::all_of (key.begin(), key.end(), [] (auto b) { return b == 0; }));
}

} // namespace
} // namespace tsr
