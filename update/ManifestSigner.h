#pragma once

#include "Ed25519.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

namespace tsr
{

/** The publishing side of the update feed: key pairs and signed manifests. The instrument
    itself never signs; the tool tsr_manifest and the tests do. Private keys are written
    as PKCS#8 PEM (and read from it), public keys as SubjectPublicKeyInfo PEM, so OpenSSL
    reads and writes the same files. */
class ManifestSigner
{
public:
    /** A fresh key pair from the system's random source; empty when libsodium cannot run. */
    static std::optional<ManifestSigner> generate();

    /** Reads a PKCS#8 PEM (or its bare base64) Ed25519 private key. */
    static std::optional<ManifestSigner> fromPrivateKeyPem (const juce::String& text);

    /** The same key from its 32-byte seed. */
    static std::optional<ManifestSigner> fromSeed (const std::array<std::uint8_t, 32>& seed);

    const Ed25519PublicKey& publicKey() const noexcept { return pub; }

    juce::String privateKeyPem() const;
    juce::String publicKeyPem() const;

    /** The key as the program carries it: 60 characters of base64 with one "=" pad. */
    juce::String publicKeyText() const;

    /** The 64-byte signature of a message. */
    std::array<std::uint8_t, 64> sign (const void* message, std::size_t size) const;

    /** A whole feed document around an inner document: the inner text goes into "signed"
        byte for byte (characters outside ASCII stay raw UTF-8, never "\u" escapes) and its
        UTF-8 bytes are signed. */
    juce::String signManifest (const juce::String& innerDocument) const;

private:
    ManifestSigner() = default;

    std::array<std::uint8_t, 32> seed {};
    Ed25519PublicKey pub {};
};

/** Writes a text as a JSON string literal: quote, backslash and control characters escaped,
    everything else as it is. */
juce::String quoteJsonRaw (const juce::String& text);

} // namespace tsr
