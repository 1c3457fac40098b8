/*
 * Splits addresses into parts and decides from them which ones an update may use. The rules for
 * releases, feed overrides and redirects all begin with UpdateAddress::parse, so an address it
 * cannot split is refused by each. All three let https through; plain http needs a loopback host
 * without user info, and for a release a port too. A redirect's Location is made absolute by
 * resolveLocation before it is tested.
 */
#include "UpdateAddress.h"

namespace tsr
{
namespace
{
bool hasControlOrSpace (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c <= 0x20 || c == 0x7f)
            return true;
    }

    return false;
}

bool isPortText (const juce::String& port)
{
    if (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789"))
        return false;

    // At most five digits get here, so the value is 99999 or less and cannot overflow the int.
    const auto value = port.getIntValue();
    return value >= 1 && value <= 65535;
}

bool isLoopbackHttp (const juce::String& url, bool schemeCaseMatters)
{
    const auto address = UpdateAddress::parse (url);
    return address && address->isHttp (schemeCaseMatters) && ! address->hasUserInfo
           && address->isLoopbackHost();
}
} // namespace

std::optional<UpdateAddress> UpdateAddress::parse (const juce::String& text)
{
    if (hasControlOrSpace (text))
        return std::nullopt;

    const auto schemeEnd = text.indexOf ("://");

    if (schemeEnd <= 0 || ! text.substring (0, schemeEnd).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        return std::nullopt;

    UpdateAddress address;
    address.scheme = text.substring (0, schemeEnd);

    const auto afterScheme = text.substring (schemeEnd + 3);
    const auto authorityEnd = afterScheme.indexOfAnyOf ("/?#");
    auto authority = authorityEnd < 0 ? afterScheme : afterScheme.substring (0, authorityEnd);
    address.rest = authorityEnd < 0 ? juce::String() : afterScheme.substring (authorityEnd);

    // Some URL readers take a backslash for a slash; an address that depends on which
    // reading wins is refused.
    if (authority.containsChar ('\\'))
        return std::nullopt;

    // The last "@" ends the user info, so in "a@b@c" the host is c and a name placed earlier is
    // not taken for it. Only the presence of user info is kept, not its text.
    if (const auto at = authority.lastIndexOfChar ('@'); at >= 0)
    {
        address.hasUserInfo = true;
        authority = authority.substring (at + 1);
    }

    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');

        if (close < 0)
            return std::nullopt;

        address.host = authority.substring (0, close + 1);
        const auto after = authority.substring (close + 1);

        if (after.isNotEmpty())
        {
            if (! after.startsWithChar (':'))
                return std::nullopt;

            address.port = after.substring (1);

            if (! isPortText (address.port))
                return std::nullopt;
        }
    }
    else
    {
        // An IPv6 address without brackets fails here: "fe80::1" splits into host fe80 and port
        // text ":1", which is not all digits. A colon with nothing after it is refused as well.
        const auto colon = authority.indexOfChar (':');
        address.host = colon < 0 ? authority : authority.substring (0, colon);

        if (colon >= 0)
        {
            address.port = authority.substring (colon + 1);

            if (! isPortText (address.port))
                return std::nullopt;
        }
    }

    if (address.host.isEmpty() || address.host.containsAnyOf ("@[]"))
        return std::nullopt;

    return address;
}

bool UpdateAddress::isHttps (bool schemeCaseMatters) const
{
    return schemeCaseMatters ? scheme == "https" : scheme.equalsIgnoreCase ("https");
}

bool UpdateAddress::isHttp (bool schemeCaseMatters) const
{
    return schemeCaseMatters ? scheme == "http" : scheme.equalsIgnoreCase ("http");
}

bool UpdateAddress::isLoopbackHost() const
{
    // Whole names are compared, so "localhost.test" does not count as loopback, and neither does
    // another spelling such as 127.0.0.2.
    return host == "127.0.0.1" || host.equalsIgnoreCase ("localhost");
}

juce::String UpdateAddress::origin() const
{
    // User info is left out, so an address built on the origin does not carry it along.
    return scheme + "://" + host + (port.isEmpty() ? juce::String() : ":" + port);
}

bool isAcceptedReleaseUrl (const juce::String& url)
{
    const auto address = UpdateAddress::parse (url);

    if (! address)
        return false;

    if (address->isHttps (true))
        return true;

    return address->isHttp (true) && ! address->hasUserInfo && address->port.isNotEmpty()
           && (address->host == "127.0.0.1" || address->host == "localhost");
}

bool isAcceptedFeedOverride (const juce::String& url)
{
    const auto address = UpdateAddress::parse (url);
    return address && (address->isHttps (false) || isLoopbackHttp (url, false));
}

bool isAcceptedRedirect (const juce::String& from, const juce::String& to)
{
    const auto target = UpdateAddress::parse (to);

    if (! target)
        return false;

    if (target->isHttps (false))
        return true;

    // Both ends must be plain http on loopback, so an https address cannot lead down to http, not
    // even on the same machine.
    return isLoopbackHttp (from, false) && isLoopbackHttp (to, false);
}

juce::String resolveLocation (const juce::String& current, const juce::String& location)
{
    const auto trimmed = location.trim();

    // A Location that parses by itself is already absolute and needs no base.
    if (UpdateAddress::parse (trimmed))
        return trimmed;

    const auto base = UpdateAddress::parse (current);

    if (! base || trimmed.isEmpty())
        return {};

    // Two slashes bring their own host and borrow just the scheme. This must be tested before the
    // single slash, which would match too and keep the old host.
    if (trimmed.startsWith ("//"))
        return base->scheme + ":" + trimmed;

    if (trimmed.startsWithChar ('/'))
        return base->origin() + trimmed;

    // Query and fragment go first, since they may hold slashes of their own: from "/a/b?x=/y" the
    // folder is "/a/", and "c" becomes "/a/c".
    const auto path = base->rest.upToFirstOccurrenceOf ("?", false, false)
                          .upToFirstOccurrenceOf ("#", false, false);
    const auto folder = path.upToLastOccurrenceOf ("/", true, false);
    // An address that ends at its host has no folder, so a slash is put in to keep the new path
    // apart from the host or port.
    return base->origin() + (folder.isEmpty() ? juce::String ("/") : folder) + trimmed;
}

} // namespace tsr
