#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tsr
{

/** An http or https address taken apart, so rules about where the updater may connect look
    at the host it will really reach, not at how the text begins. */
struct UpdateAddress
{
    juce::String scheme; // as written
    bool hasUserInfo = false;
    juce::String host;   // as written; an IPv6 literal keeps its brackets
    juce::String port;   // decimal digits as written, empty when none was given
    juce::String rest;   // path, query and fragment, from the first "/", "?" or "#"

    /** Splits scheme "://" [user "@"] host [":" port] rest. Empty when the text is not of
        that shape: no scheme, no host, a port that is not 1 to 65535, a backslash before the
        path, or white space or a control character anywhere. */
    static std::optional<UpdateAddress> parse (const juce::String& text);

    bool isHttps (bool schemeCaseMatters) const;
    bool isHttp (bool schemeCaseMatters) const;

    /** Host 127.0.0.1 or localhost, letter case ignored. */
    bool isLoopbackHost() const;

    /** The origin "scheme://authority" the rest is appended to. */
    juce::String origin() const;
};

/** The release's download address: "https://" written in lower case to any host, or plain
    "http://" only to 127.0.0.1 or localhost with a numeric port and no user part. */
bool isAcceptedReleaseUrl (const juce::String& url);

/** The feed address of the environment override: https in any letter case, or plain http
    to the loopback without a user part. */
bool isAcceptedFeedOverride (const juce::String& url);

/** A redirect from one address to the next: https may go to https only; plain http (which
    only a loopback address may use) may go on to https or to plain http on the loopback. */
bool isAcceptedRedirect (const juce::String& from, const juce::String& to);

/** Turns a Location header into a whole address: absolute, scheme-relative ("//host/x"),
    path-absolute ("/x") or relative to the current address's folder. */
juce::String resolveLocation (const juce::String& current, const juce::String& location);

} // namespace tsr
