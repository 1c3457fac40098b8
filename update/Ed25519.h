#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace tsr
{

using Ed25519PublicKey = std::array<std::uint8_t, 32>;

/** Checks an Ed25519 signature (the plain variant: no pre-hash, no context). The signature
    must be exactly 64 bytes and its S half below the group order. The curve arithmetic is
    libsodium's, which is stricter than bare RFC 8032 in a safe way: it also refuses keys
    of small order or in a non-canonical encoding, and a small-order R. An all-zero key never
    verifies anything, so a key that failed to import fails closed. */
bool verifyEd25519 (const std::uint8_t* signature, std::size_t signatureSize,
                    const std::uint8_t* message, std::size_t messageSize,
                    const Ed25519PublicKey& publicKey);

/** Reads a public key given as the base64 of its 44-byte DER SubjectPublicKeyInfo, either
    bare or wrapped in PEM armour lines. The destination is untouched on failure. */
bool importEd25519PublicKey (const juce::String& text, Ed25519PublicKey& destination);

/** The twelve DER bytes in front of the key: a sequence holding the algorithm 1.3.101.112
    and a 33-byte bit string whose first content byte is 0. */
constexpr std::array<std::uint8_t, 12> ed25519PublicKeyPrefix {
    0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00
};

/** Joins the base64 lines of a PEM or bare key text: armour lines ("-----...") dropped,
    every line trimmed. */
juce::String stripPemArmour (const juce::String& text);

} // namespace tsr
