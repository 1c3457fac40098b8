/*
 * Fetches the update feed on the calling thread, turns the reply into a CheckOutcome and compares
 * version numbers. checkUpdateFeed asks updateFeedAddress where to go, collects the body under a
 * size cap and hands complete UTF-8 text to parseUpdateManifest with the key. It reports whatever
 * valid release the feed names, older ones too; the caller decides with isNewerVersion whether
 * that is an update.
 */
#include "UpdateCheck.h"

#include "FeedFetch.h"
#include "UpdateAddress.h"
#include "UpdateManifest.h"

#include <limits>

namespace tsr
{
namespace
{
constexpr size_t maxManifestBytes = 1 << 20;
constexpr int timeoutMs = 8000; // to connect, and for the feed to go silent
constexpr int deadlineMs = 60000; // the whole feed, however slowly it trickles in

// Splits at every dot, keeping empty pieces: "1..3" is 1, 0, 3.
juce::StringArray dottedPieces (const juce::String& version)
{
    juce::StringArray pieces;
    auto rest = version;

    for (int dot; (dot = rest.indexOfChar ('.')) >= 0; rest = rest.substring (dot + 1))
        pieces.add (rest.substring (0, dot));

    // Added even when empty, so "1." gives "1" and an empty piece, and an empty text gives one
    // empty piece.
    pieces.add (rest);
    return pieces;
}

// An index past the end reads as an empty string and so as 0, which makes "1.7" equal to "1.7.0".
// Reading stops at the first character that is not a digit: "5-beta" counts as 5.
juce::int64 pieceValue (const juce::StringArray& pieces, int index)
{
    const auto digits = pieces[index].initialSectionContainingOnly ("0123456789");

    // Eighteen digits still fit; more only says "very large".
    return digits.length() > 18 ? std::numeric_limits<juce::int64>::max() : digits.getLargeIntValue();
}
} // namespace

juce::String updateFeedAddress()
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable ("TESSARA_UPDATE_URL", {});

    if (overridden.startsWithIgnoreCase ("http") && isAcceptedFeedOverride (overridden))
        return overridden;

    return juce::String ("https://") + updateFeedHost + "/_updates/tessara/latest.json";
}

CheckOutcome checkUpdateFeed (const Ed25519PublicKey& publicKey, UpdateJobState& state)
{
    // Declared before the request that points at its abort object, so it outlives it. With false,
    // a cancelled download leaves a running check alone; only the closing of the manager breaks
    // it.
    UpdateJobState::ActiveRequest active (state, false);

    platform::HttpRequest request;
    request.url = updateFeedAddress();
    request.extraHeaders = "Cache-Control: no-cache";
    request.connectTimeoutMs = timeoutMs;
    request.stallTimeoutMs = timeoutMs;
    request.deadlineMs = state.requestDeadlineMs (deadlineMs);
    request.abort = &active.abort();

    juce::MemoryBlock body;
    bool tooLong = false;

    const auto response = fetchFollowingRedirects (request, [&] (const void* data, size_t size) {
        // Tested before appending, so the body never grows past the cap: exactly 1048576 bytes
        // still fit, one more is refused.
        if (body.getSize() + size > maxManifestBytes)
        {
            tooLong = true;
            return false;
        }

        body.append (data, size);
        return true;
    });

    CheckOutcome outcome;
    // A 404 leaves the error empty, because a feed without a release is an answer and not a
    // failure.
    outcome.notFound = response.statusCode == 404;

    // A body cut off by a broken connection counts as no body; one past the cap as an
    // invalid one, like text that is not UTF-8.
    const bool haveBody = response.statusCode == 200 && (tooLong || (response.complete && body.getSize() > 0));

    if (outcome.notFound)
        return outcome;

    if (haveBody)
    {
        const auto* bytes = static_cast<const char*> (body.getData());
        const auto size = (int) body.getSize();
        juce::String parseError;

        // The parser's own reason stays in parseError; the user gets one general text for every
        // kind of invalid manifest.
        if (! tooLong && juce::CharPointer_UTF8::isValidString (bytes, size))
            outcome.release = parseUpdateManifest (juce::String::fromUTF8 (bytes, size), publicKey, parseError);

        if (! outcome.release)
            outcome.error = "Could not check for updates (the update information is not valid).";

        return outcome;
    }

    // Reached with a status such as 500, or with a 200 whose body was empty or cut off; status 0
    // means that no reply came.
    if (response.statusCode != 0)
        outcome.error = "Could not check for updates right now. Try again later.";
    else
        outcome.error = juce::String ("Could not check for updates: ") + updateFeedHost
                        + " cannot be reached. Check the internet connection.";

    return outcome;
}

bool isNewerVersion (const juce::String& candidate, const juce::String& current)
{
    const auto mine = dottedPieces (candidate);
    const auto theirs = dottedPieces (current);

    // The first differing piece decides. Equal versions fall through to false, so the running
    // release is not offered again.
    for (int i = 0; i < 3; ++i)
    {
        const auto a = pieceValue (mine, i);
        const auto b = pieceValue (theirs, i);

        if (a != b)
            return a > b;
    }

    return false;
}

} // namespace tsr
