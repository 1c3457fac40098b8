#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace tsr
{

/** Decodes base64 in the standard or the URL-safe alphabet (both may be mixed). White space
    is skipped wherever it stands, "=" pads are optional and not matched to the length, and
    left-over bits need not be zero; a value character after a pad, more than two pads, a
    count of value characters one more than a multiple of four, or any other character makes
    the text invalid. The buffer is emptied first; it stays empty when the text is invalid. */
bool decodeBase64 (const juce::String& text, std::vector<std::uint8_t>& bytes);

/** Standard alphabet with "=" pads: what every other tool reads. */
juce::String encodeBase64 (const std::uint8_t* bytes, std::size_t count);

} // namespace tsr
