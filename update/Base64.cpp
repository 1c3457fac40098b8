/*
 * Turns base64 text into bytes in one pass, and bytes into text through JUCE. The decoder shifts
 * six bits per character into a small accumulator and emits a byte as soon as eight are waiting.
 * Pads and the count of characters are judged after the last one, so each exit for bad text has to
 * clear bytes already written.
 */
#include "Base64.h"

namespace tsr
{
namespace
{
int valueOf (juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return int (c - 'A');
    if (c >= 'a' && c <= 'z')
        return int (c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return int (c - '0') + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

// The C library's space class in the "C" locale; other Unicode spaces are not base64.
bool isSpace (juce::juce_wchar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

bool decodeBase64 (const juce::String& text, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();

    int pads = 0;
    std::size_t values = 0;
    std::uint32_t pending = 0;
    int pendingBits = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '=')
        {
            ++pads;
            continue;
        }

        if (isSpace (c))
            continue;

        const auto value = valueOf (c);

        if (value < 0 || pads > 0)
        {
            bytes.clear();
            return false;
        }

        ++values;
        // Twelve bits are enough, since at most 6 wait when a character adds 6 more. "TW" is 19
        // and 22, together 0x4d6: the byte 0x4d goes out and 4 bits stay.
        pending = ((pending << 6) | std::uint32_t (value)) & 0xfffu;
        pendingBits += 6;

        if (pendingBits >= 8)
        {
            pendingBits -= 8;
            bytes.push_back (std::uint8_t (pending >> pendingBits));
        }
    }

    // A single left-over character carries six bits, too few for a byte; two give one byte and
    // three give two.
    if (pads > 2 || values % 4 == 1)
    {
        bytes.clear();
        return false;
    }

    return true;
}

juce::String encodeBase64 (const std::uint8_t* bytes, std::size_t count)
{
    return juce::Base64::toBase64 (bytes, count);
}

} // namespace tsr
