// Makes and checks the signed update feed document ("latest.json"):
//
//   tsr_manifest keygen PRIVATE.pem PUBLIC.pem     a new Ed25519 key pair (OpenSSL reads both)
//   tsr_manifest sign PRIVATE.pem INNER.json OUT   signs the inner document, writes the feed
//   tsr_manifest verify KEYFILE MANIFEST           prints the Windows release's version
//
// The inner document goes into "signed" byte for byte, characters outside ASCII as raw UTF-8:
// the instrument's JSON reader decodes "\u" escapes of characters outside the basic plane
// differently from other readers, so an escaped text would no longer match its signature.
// sign checks what it wrote as the instrument would and writes nothing when that check fails.
// verify takes the public key as its PEM file or as the bare 60-character base64 line, prints
// the failure text and exits with 1 when the manifest is refused, with 2 on a usage or file
// error.

#include "platform/PrivateFiles.h"
#include "update/ManifestSigner.h"
#include "update/UpdateManifest.h"

#include <cstdio>

namespace
{
juce::File argumentFile (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

int fail (const juce::String& message, int code)
{
    std::fprintf (stderr, "%s\n", message.toRawUTF8());
    return code;
}

bool readUtf8 (const juce::File& file, juce::String& text)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());

    if (bytes.getSize() > 0 && ! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return false;

    text = juce::String::fromUTF8 (data, (int) bytes.getSize());
    return text.getNumBytesAsUTF8() == bytes.getSize(); // a NUL inside would cut the text
}

int keygen (const juce::File& privateFile, const juce::File& publicFile)
{
    if (privateFile.exists())
        return fail ("will not overwrite " + privateFile.getFullPathName(), 2);

    const auto signer = tsr::ManifestSigner::generate();

    if (! signer)
        return fail ("no random source for a key", 2);

    // Owner-only from the moment it exists, and never written through a link put there.
    if (! tsr::platform::writeNewPrivateFile (privateFile, signer->privateKeyPem()))
        return fail ("cannot write " + privateFile.getFullPathName(), 2);

    if (! publicFile.replaceWithText (signer->publicKeyPem(), false, false, "\n"))
        return fail ("cannot write " + publicFile.getFullPathName(), 2);

    std::printf ("%s\n", signer->publicKeyText().toRawUTF8());
    return 0;
}

int sign (const juce::File& privateFile, const juce::File& innerFile, const juce::File& outFile)
{
    juce::String keyText, inner;

    if (! readUtf8 (privateFile, keyText))
        return fail ("cannot read " + privateFile.getFullPathName(), 2);

    const auto signer = tsr::ManifestSigner::fromPrivateKeyPem (keyText);

    if (! signer)
        return fail (privateFile.getFullPathName() + " holds no Ed25519 private key", 2);

    if (! readUtf8 (innerFile, inner))
        return fail (innerFile.getFullPathName() + " is not readable UTF-8 text", 2);

    const auto manifest = signer->signManifest (inner);
    juce::String error;
    const auto release = tsr::parseUpdateManifest (manifest, signer->publicKey(), error);

    if (! release)
        return fail (error, 1);

    if (! outFile.replaceWithText (manifest, false, false, nullptr))
        return fail ("cannot write " + outFile.getFullPathName(), 2);

    std::printf ("%s\n", release->version.toRawUTF8());
    return 0;
}

int verify (const juce::File& keyFile, const juce::File& manifestFile)
{
    juce::String keyText, manifest;
    tsr::Ed25519PublicKey key {};

    if (! readUtf8 (keyFile, keyText) || ! tsr::importEd25519PublicKey (keyText, key))
        return fail (keyFile.getFullPathName() + " holds no Ed25519 public key", 2);

    if (! readUtf8 (manifestFile, manifest))
        return fail ("cannot read " + manifestFile.getFullPathName(), 2);

    juce::String error;
    const auto release = tsr::parseUpdateManifest (manifest, key, error);

    if (! release)
        return fail (error, 1);

    std::printf ("%s\n", release->version.toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::String command = argc > 1 ? argv[1] : "";

    if (command == "keygen" && argc == 4)
        return keygen (argumentFile (argv[2]), argumentFile (argv[3]));

    if (command == "sign" && argc == 5)
        return sign (argumentFile (argv[2]), argumentFile (argv[3]), argumentFile (argv[4]));

    if (command == "verify" && argc == 4)
        return verify (argumentFile (argv[2]), argumentFile (argv[3]));

    std::fprintf (stderr, "usage: tsr_manifest keygen PRIVATE.pem PUBLIC.pem\n"
                          "       tsr_manifest sign PRIVATE.pem INNER.json OUT.json\n"
                          "       tsr_manifest verify KEYFILE MANIFEST\n");
    return 2;
}
