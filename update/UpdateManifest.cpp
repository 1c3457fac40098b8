/*
 * Turns the feed's text into an UpdateInfo, or into an error text when any step fails. The outer
 * JSON document is only an envelope: its "signed" member is a string holding a second JSON
 * document, which is parsed only after the signature over that string has been verified.
 * Everything in the returned release therefore comes from signed text. Whether the release is
 * newer than the running one is not judged here.
 */
#include "UpdateManifest.h"

#include "Base64.h"
#include "UpdateAddress.h"
#include "platform/PlatformPaths.h"
#include "platform/TextNesting.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tsr
{
namespace
{
constexpr const char* manifestFormat = "ovrix-update-1";
constexpr const char* programName = "tessara";
constexpr const char* platformKey = "win-x64";

// Never fails: a missing member, or an object that is none, gives a void value, so lookups can be
// nested without checks between them. The reference points into the object given, which must
// outlive it.
const juce::var& member (const juce::var& object, const char* name)
{
    static const juce::var none;

    if (auto* dynamic = object.getDynamicObject())
        if (auto* value = dynamic->getProperties().getVarPointer (name))
            return *value;

    return none;
}

bool isObject (const juce::var& value) { return value.getDynamicObject() != nullptr; }

// A number stays its decimal text; an object or array given where a text belongs reads as
// empty rather than as a description of the object.
juce::String textOf (const juce::var& value)
{
    if (value.isObject() || value.isArray() || value.isMethod() || value.isBinaryData())
        return {};

    return value.toString();
}

// Gives 0 for whatever cannot be a size, which isCompleteRelease then refuses. A negative integer
// is passed through and refused there as well.
juce::int64 sizeOf (const juce::var& value)
{
    if (value.isDouble())
    {
        const auto d = static_cast<double> (value);

        // A huge or broken number must not wrap around into a plausible size.
        if (! std::isfinite (d) || d < 0.0 || d >= 9.0e18)
            return 0;

        return static_cast<juce::int64> (d);
    }

    if (value.isString())
    {
        // More digits than a 64-bit value holds would wrap around into another number.
        const auto text = value.toString().trim();
        return text.initialSectionContainingOnly ("0123456789").length() > 18 ? 0 : text.getLargeIntValue();
    }

    if (value.isInt() || value.isInt64())
        return static_cast<juce::int64> (value);

    return 0;
}

// JUCE's reader wraps an integer with more digits than a 64-bit value holds around into
// another, possibly plausible, number (a size of 2^64 + 300000 reads as 300000).
bool hasOverlongInteger (const juce::String& text)
{
    int digits = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\' && ! p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;

        // Digits inside strings do not count, so a long run of them in a hash or signature does no
        // harm. Outside strings 18 in a row pass and 19 are refused, even in a fraction and even
        // where the value would still fit.
        digits = quote == 0 && juce::CharacterFunctions::isDigit (c) ? digits + 1 : 0;

        if (digits > 18)
            return true;
    }

    return false;
}

// Refused text gives a void value, which isObject and member treat like any other value that is
// not an object.
juce::var parseJson (const juce::String& text)
{
    juce::var result;

    // The outer document is read before its signature is checked: nesting deep enough to
    // overflow the parser's stack is refused before the parser sees it.
    if (! platform::jsonNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8()) || hasOverlongInteger (text)
        || juce::JSON::parse (text, result).failed())
        return {};

    return result;
}

UpdateInfo readRelease (const juce::var& release)
{
    UpdateInfo info;
    info.version = textOf (member (release, "version"));
    info.released = textOf (member (release, "released"));
    info.notes = textOf (member (release, "notes"));
    info.file = textOf (member (release, "file"));
    info.url = textOf (member (release, "url"));
    // Lower-cased here because isCompleteRelease accepts lower-case digits only; a feed may write
    // the hash either way.
    info.sha256 = textOf (member (release, "sha256")).toLowerCase();
    info.size = sizeOf (member (release, "size"));
    return info;
}
} // namespace

bool isSafeInstallerFileName (const juce::String& name)
{
    return platform::isPortableFileName (name);
}

bool isCompleteRelease (const UpdateInfo& release)
{
    return release.version.matchesWildcard ("*.*.*", false) && release.version.containsOnly ("0123456789.")
           && isSafeInstallerFileName (release.file) && isAcceptedReleaseUrl (release.url)
           && release.size > 0 && release.sha256.length() == 64
           && release.sha256.containsOnly ("0123456789abcdef");
}

std::optional<UpdateInfo> parseUpdateManifest (const juce::String& text, const Ed25519PublicKey& publicKey,
                                               juce::String& error)
{
    const auto outer = parseJson (text);

    if (! isObject (outer) || textOf (member (outer, "format")) != manifestFormat)
    {
        error = "not an update manifest";
        return std::nullopt;
    }

    const auto signedText = textOf (member (outer, "signed"));
    std::vector<std::uint8_t> signature;

    if (signedText.isEmpty() || ! decodeBase64 (textOf (member (outer, "signature")), signature))
    {
        error = "no signature";
        return std::nullopt;
    }

    // The signature covers the UTF-8 bytes of the string after its JSON escapes are undone, not
    // the characters as they stand in the envelope. The pointer refers to signedText's storage, so
    // that string must stay unchanged until the check is done.
    const auto* signedBytes = reinterpret_cast<const std::uint8_t*> (signedText.toRawUTF8());

    if (! verifyEd25519 (signature.data(), signature.size(), signedBytes, signedText.getNumBytesAsUTF8(),
                         publicKey))
    {
        error = "the signature is not valid";
        return std::nullopt;
    }

    const auto inner = parseJson (signedText);

    // A valid signature does not say which program the manifest is for, so the name is compared
    // too. Inner text that is not a JSON object ends here as well, as its name reads as empty.
    if (textOf (member (inner, "app")) != programName)
    {
        error = "the manifest is for another program";
        return std::nullopt;
    }

    UpdateInfo release;

    // Two layouts are read. Under "releases" the platform's entry describes the whole release, and
    // it wins when both are present; under "platforms" it holds only the installer's own details.
    if (const auto& whole = member (member (inner, "releases"), platformKey); isObject (whole))
    {
        release = readRelease (whole);
    }
    else if (const auto& split = member (member (inner, "platforms"), platformKey); isObject (split))
    {
        release = readRelease (split);
        // These three come from the top level even when the platform's entry has its own. If the
        // version is missing there, it becomes empty and the release is refused as incomplete.
        release.version = textOf (member (inner, "version"));
        release.released = textOf (member (inner, "released"));
        release.notes = textOf (member (inner, "notes"));
    }
    else
    {
        error = "no release for Windows";
        return std::nullopt;
    }

    if (! isCompleteRelease (release))
    {
        error = "the release is incomplete";
        return std::nullopt;
    }

    return release;
}

} // namespace tsr
