#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ovrix::setup
{

/** The installer's view of the registry. Paths are written the Windows way, root key name
    first: "HKEY_CURRENT_USER\Software\ovrix\Key\ValueName" for a value, the same without the
    value name for a key.

    On Windows these are the real registry calls in the 64-bit view. Elsewhere a small
    substitute keeps every key as a folder below a store folder, with the key's values in one
    XML file, so separate processes see what another wrote. */
class Registry
{
public:
    /** The store folder is used only by the substitute; Windows ignores it. */
    explicit Registry (const juce::File& storeFolder);

    bool setString (const juce::String& valuePath, const juce::String& data);
    bool setDword (const juce::String& valuePath, juce::uint32 data);

    /** The text value, or the fallback when it is missing or unreadable. */
    juce::String getString (const juce::String& valuePath, const juce::String& fallback = {}) const;

    /** The 32-bit value, or nothing when it is missing or of another type. */
    std::optional<juce::uint32> getDword (const juce::String& valuePath) const;

    /** Deletes the key with all its values and subkeys; true when it is gone afterwards. */
    bool deleteKey (const juce::String& keyPath);

    bool keyExists (const juce::String& keyPath) const;

private:
    juce::File store;
};

} // namespace ovrix::setup
