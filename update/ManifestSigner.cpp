/*
 * Makes, reads and writes Ed25519 key pairs and signs feed documents with them. A signer keeps
 * just the 32-byte seed and the public key; libsodium's longer secret key is derived from the seed
 * again for each signature. Generated and imported keys both end in fromSeed, which fills the two
 * fields together, so they belong to the same pair. A manifest carries its inner text in quoted
 * form beside the signature of the unquoted text.
 */
#include "ManifestSigner.h"

#include "Base64.h"
#include "Sodium.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace tsr
{
namespace
{
// PKCS#8 around an Ed25519 seed: version 0, algorithm 1.3.101.112, an octet string holding
// the 32-byte octet string of the seed.
constexpr std::array<std::uint8_t, 16> privateKeyPrefix {
    0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20
};

juce::String pem (const char* label, const std::uint8_t* der, std::size_t size)
{
    // The body is one line: the 48 bytes of a private key make 64 base64 characters, the usual PEM
    // line width.
    return juce::String ("-----BEGIN ") + label + "-----\n" + encodeBase64 (der, size) + "\n-----END " + label
           + "-----\n";
}

// Wipes the expanded secret key however the function is left.
struct SecretKey
{
    std::array<std::uint8_t, crypto_sign_ed25519_SECRETKEYBYTES> bytes {};
    ~SecretKey() { sodium_memzero (bytes.data(), bytes.size()); }
};
} // namespace

std::optional<ManifestSigner> ManifestSigner::fromSeed (const std::array<std::uint8_t, 32>& seed)
{
    // No signer exists unless libsodium started, which is why sign() can call the library without
    // asking again.
    if (! sodiumReady())
        return std::nullopt;

    ManifestSigner signer;
    SecretKey secret;
    crypto_sign_ed25519_seed_keypair (signer.pub.data(), secret.bytes.data(), seed.data());
    signer.seed = seed;
    return signer;
}

std::optional<ManifestSigner> ManifestSigner::generate()
{
    if (! sodiumReady())
        return std::nullopt;

    std::array<std::uint8_t, 32> seed {};
    randombytes_buf (seed.data(), seed.size());
    // The signer takes its own copy of the seed, so the local one can be wiped right after.
    auto signer = fromSeed (seed);
    sodium_memzero (seed.data(), seed.size());
    return signer;
}

std::optional<ManifestSigner> ManifestSigner::fromPrivateKeyPem (const juce::String& text)
{
    std::vector<std::uint8_t> der;

    // Exactly 16 + 32 = 48 bytes are accepted, so a PKCS#8 key with further fields is refused. The
    // size test must stay ahead of the comparison, which would read past a shorter buffer.
    if (! decodeBase64 (stripPemArmour (text), der) || der.size() != privateKeyPrefix.size() + 32
        || ! std::equal (privateKeyPrefix.begin(), privateKeyPrefix.end(), der.begin()))
        return std::nullopt;

    std::array<std::uint8_t, 32> seed {};
    std::copy (der.begin() + privateKeyPrefix.size(), der.end(), seed.begin());
    sodium_memzero (der.data(), der.size());
    auto signer = fromSeed (seed);
    sodium_memzero (seed.data(), seed.size());
    return signer;
}

juce::String ManifestSigner::privateKeyPem() const
{
    // The binary form is wiped once it is encoded, but the returned text still holds the private
    // key, and the caller has to guard it.
    std::array<std::uint8_t, privateKeyPrefix.size() + 32> der {};
    std::copy (privateKeyPrefix.begin(), privateKeyPrefix.end(), der.begin());
    std::copy (seed.begin(), seed.end(), der.begin() + privateKeyPrefix.size());
    auto text = pem ("PRIVATE KEY", der.data(), der.size());
    sodium_memzero (der.data(), der.size());
    return text;
}

juce::String ManifestSigner::publicKeyPem() const
{
    return "-----BEGIN PUBLIC KEY-----\n" + publicKeyText() + "\n-----END PUBLIC KEY-----\n";
}

juce::String ManifestSigner::publicKeyText() const
{
    // 12 + 32 = 44 bytes, which is 14 groups of three and 2 bytes over, hence 60 characters with
    // one pad.
    std::array<std::uint8_t, ed25519PublicKeyPrefix.size() + 32> der {};
    std::copy (ed25519PublicKeyPrefix.begin(), ed25519PublicKeyPrefix.end(), der.begin());
    std::copy (pub.begin(), pub.end(), der.begin() + ed25519PublicKeyPrefix.size());
    return encodeBase64 (der.data(), der.size());
}

std::array<std::uint8_t, 64> ManifestSigner::sign (const void* message, std::size_t size) const
{
    SecretKey secret;
    Ed25519PublicKey ignored {};
    // libsodium's secret key is the seed followed by the public key, so the seed is enough to
    // rebuild it. The call also writes the public key separately, which is not needed here.
    crypto_sign_ed25519_seed_keypair (ignored.data(), secret.bytes.data(), seed.data());

    std::array<std::uint8_t, 64> signature {};
    static const std::uint8_t nothing = 0;
    crypto_sign_ed25519_detached (signature.data(), nullptr,
                                  message != nullptr ? static_cast<const std::uint8_t*> (message) : &nothing,
                                  size, secret.bytes.data());
    return signature;
}

juce::String ManifestSigner::signManifest (const juce::String& innerDocument) const
{
    // The signature covers the text before quoting. A reader must undo the JSON escapes first and
    // verify the resulting UTF-8 bytes; the quoted form would not match.
    const auto signature = sign (innerDocument.toRawUTF8(), innerDocument.getNumBytesAsUTF8());

    return "{\n  \"format\": \"ovrix-update-1\",\n  \"signed\": " + quoteJsonRaw (innerDocument)
           + ",\n  \"signature\": \"" + encodeBase64 (signature.data(), signature.size()) + "\"\n}\n";
}

juce::String quoteJsonRaw (const juce::String& text)
{
    // Byte by byte on the UTF-8 form: everything from 0x20 up, multi-byte sequences included,
    // is copied as it is.
    juce::MemoryOutputStream quoted;
    quoted << '"';

    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // Bytes of multi-byte sequences are 0x80 and up; in a signed char they would be negative
        // and fall into the branch for values below 0x20.
        const auto c = static_cast<unsigned char> (*p);

        switch (c)
        {
            case '"':  quoted << "\\\""; break;
            case '\\': quoted << "\\\\"; break;
            case '\n': quoted << "\\n"; break;
            case '\r': quoted << "\\r"; break;
            case '\t': quoted << "\\t"; break;
            // Control characters without a short escape get four hexadecimal digits: 0x1f is
            // padded to 001f.
            default:
                if (c < 0x20)
                    quoted << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    quoted.writeByte ((char) c);
        }
    }

    quoted << '"';
    return quoted.toUTF8();
}

} // namespace tsr
