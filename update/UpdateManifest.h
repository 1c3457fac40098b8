#pragma once

#include "Ed25519.h"
#include "UpdateInfo.h"

#include <optional>

namespace tsr
{

/** Reads the signed feed document "latest.json" and returns its Windows x64 release.

    The outer JSON object carries "format" ("ovrix-update-1"), "signed" (the inner document as
    JSON text; the Ed25519 signature covers the UTF-8 bytes of this value) and "signature"
    (base64). The inner document names the program ("app": "tessara") and lists releases per
    platform, either whole under "releases" or split: file, url, size and hash under
    "platforms" with version, date and notes at its top level.

    On failure the result is empty and error holds one of, in the order checked:
    "not an update manifest", "no signature", "the signature is not valid", "the manifest is
    for another program", "no release for Windows", "the release is incomplete". On success
    error is left as it was. */
std::optional<UpdateInfo> parseUpdateManifest (const juce::String& text, const Ed25519PublicKey& publicKey,
                                               juce::String& error);

/** The release rules on their own: version, file name, address, size and hash. */
bool isCompleteRelease (const UpdateInfo& release);

/** A file name that stays a plain file inside the download folder on Windows and Linux: no
    separators, drive colons or wildcard characters, no control characters, not "." or "..",
    not ending in a dot or a space (Windows drops those), not a device name such as NUL or
    COM1 (with or without an extension). */
bool isSafeInstallerFileName (const juce::String& name);

} // namespace tsr
