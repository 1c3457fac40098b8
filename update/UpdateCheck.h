#pragma once

#include "Ed25519.h"
#include "UpdateInfo.h"
#include "UpdateJobState.h"

#include <optional>

namespace tsr
{

/** The running version the feed's release is compared with, the project's own version. */
constexpr const char* runningVersion = TSR_VERSION;

/** The host of the maker's update feed; the "cannot be reached" text names it. */
constexpr const char* updateFeedHost = "updates.ovrix.example";

/** What one check of the feed found. */
struct CheckOutcome
{
    std::optional<UpdateInfo> release; // an accepted manifest's release
    juce::String error;                // text for the user; empty on success and on 404
    bool notFound = false;             // the feed answered 404: no release published
};

/** The feed address: "TESSARA_UPDATE_URL" when it is https (any letter case) or plain http
    to the loopback, otherwise the maker's feed. Read anew at every call. */
juce::String updateFeedAddress();

/** Fetches and reads the feed on the calling (pool) thread: GET without caching, 8 s to
    connect, at most five redirects, a body of at most 1 MiB, each request done within a
    minute. */
CheckOutcome checkUpdateFeed (const Ed25519PublicKey& publicKey, UpdateJobState& state);

/** Numeric comparison of the first three dotted pieces (leading digits of each, 0 when
    there are none): "1.10.0" is newer than "1.6.5"; "1.6.5.9" and "1.6.4" are not. */
bool isNewerVersion (const juce::String& candidate, const juce::String& current = runningVersion);

} // namespace tsr
