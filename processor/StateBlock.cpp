/*
 * Turns a plug-in state block into a ValueTree, checking the header first, then the nesting depth
 * of the text, and parsing only when both pass.
 */
#include "StateBlock.h"

#include "platform/TextNesting.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tsr
{
namespace
{
constexpr juce::uint32 magic = 0x21324356; // "VC2!"
constexpr int headerSize = 8;
} // namespace

StateBlockReading readStateBlock (const void* data, int sizeInBytes)
{
    using Refusal = StateBlockReading::Refusal;
    // The size test comes before the magic is read, so the header reads stay inside the data.
    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {{}, Refusal::notAStateBlock};
    const auto* bytes = static_cast<const char*> (data);
    // A stored length of 2^31 or more turns negative in the cast and is refused below.
    const auto length = (int)juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {{}, Refusal::notAStateBlock};

    // A 108-byte block claiming 500 bytes of text is checked over 100 bytes, one claiming 60 over
    // 60.
    const auto textSize = (size_t)std::min (sizeInBytes - headerSize, length);
    if (!platform::xmlNestingWithin (bytes + headerSize, textSize))
        return {{}, Refusal::nestedTooDeep};

    // The framework's own reader of the layout, now that its parser is known to stay shallow.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return {{}, Refusal::notXml};
    return {juce::ValueTree::fromXml (*xml), Refusal::none};
}

} // namespace tsr
