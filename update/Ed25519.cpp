/*
 * Checks Ed25519 signatures through libsodium and unwraps public keys from their text form. A
 * signature passes tests of pointers, size and scalar range before any curve arithmetic. A key
 * goes through armour stripping and base64 to a comparison with the fixed DER prefix, and the 32
 * bytes after it are the key.
 */
#include "Ed25519.h"

#include "Base64.h"
#include "Sodium.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace tsr
{
namespace
{
// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr std::array<std::uint8_t, 32> groupOrder {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10
};

bool isBelowGroupOrder (const std::uint8_t* scalar)
{
    // The scalar is little-endian, so index 31 weighs most and the first difference from there
    // decides: a top byte of 0x0f is below, 0x11 above, and 0x10 moves on to index 30.
    for (int i = 31; i >= 0; --i)
    {
        if (scalar[i] != groupOrder[size_t (i)])
            return scalar[i] < groupOrder[size_t (i)];
    }

    return false; // equal to L
}
} // namespace

bool verifyEd25519 (const std::uint8_t* signature, std::size_t signatureSize,
                    const std::uint8_t* message, std::size_t messageSize,
                    const Ed25519PublicKey& publicKey)
{
    if (signature == nullptr || signatureSize != crypto_sign_ed25519_BYTES)
        return false;

    if (message == nullptr && messageSize > 0)
        return false;

    // S fills bytes 32 to 63, after R. S and S + L satisfy the same equation, so this bound leaves
    // one accepted form of S.
    if (! isBelowGroupOrder (signature + 32))
        return false;

    if (sodium_is_zero (publicKey.data(), publicKey.size()) || ! sodiumReady())
        return false;

    // An empty message may come as a null pointer; the library then gets a real address with
    // length 0.
    static const std::uint8_t nothing = 0;
    return crypto_sign_ed25519_verify_detached (signature, message != nullptr ? message : &nothing,
                                                messageSize, publicKey.data())
           == 0;
}

juce::String stripPemArmour (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    juce::String joined;

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();

        if (! trimmed.startsWith ("-----"))
            joined << trimmed;
    }

    return joined;
}

bool importEd25519PublicKey (const juce::String& text, Ed25519PublicKey& destination)
{
    std::vector<std::uint8_t> der;

    if (! decodeBase64 (stripPemArmour (text), der))
        return false;

    // The size (12 + 32 = 44) is tested first, so the comparison cannot read past a shorter
    // buffer.
    if (der.size() != ed25519PublicKeyPrefix.size() + destination.size()
        || ! std::equal (ed25519PublicKeyPrefix.begin(), ed25519PublicKeyPrefix.end(), der.begin()))
        return false;

    std::copy (der.begin() + ed25519PublicKeyPrefix.size(), der.end(), destination.begin());
    return true;
}

} // namespace tsr
