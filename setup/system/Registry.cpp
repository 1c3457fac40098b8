/*
 * Sets, reads and deletes registry values and keys, by JUCE's WindowsRegistry on Windows and by
 * folders and XML files elsewhere. In the substitute a value path splits at its last backslash:
 * the part before it becomes nested folders below the store, the part after it the name of an
 * element in that folder's values file. Both setters go through writeValue and both getters
 * through readValue. Each call reads the file anew, so no values are kept in memory between calls.
 * An unusable path comes back as an empty File, which callers test before they touch the disk.
 */
#include "Registry.h"

#include "OutsideXml.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace ovrix::setup
{

Registry::Registry (const juce::File& storeFolder) : store (storeFolder) {}

#if JUCE_WINDOWS

bool Registry::setString (const juce::String& valuePath, const juce::String& data)
{
    return juce::WindowsRegistry::setValue (valuePath, data);
}

bool Registry::setDword (const juce::String& valuePath, juce::uint32 data)
{
    return juce::WindowsRegistry::setValue (valuePath, data);
}

juce::String Registry::getString (const juce::String& valuePath, const juce::String& fallback) const
{
    return juce::WindowsRegistry::getValue (valuePath, fallback);
}

std::optional<juce::uint32> Registry::getDword (const juce::String& valuePath) const
{
    juce::MemoryBlock data;

    // The size is checked along with the type because the conversion below reads four bytes
    // whatever the block holds.
    if (juce::WindowsRegistry::getBinaryValue (valuePath, data) != REG_DWORD || data.getSize() != 4)
        return std::nullopt;

    return static_cast<juce::uint32> (juce::ByteOrder::littleEndianInt (data.getData()));
}

bool Registry::deleteKey (const juce::String& keyPath)
{
    juce::WindowsRegistry::deleteKey (keyPath);
    // The answer is whether the key is gone, not whether the call succeeded, so deleting a key
    // that was not there counts as success.
    return ! keyExists (keyPath);
}

bool Registry::keyExists (const juce::String& keyPath) const
{
    return juce::WindowsRegistry::keyExists (keyPath.trimCharactersAtEnd ("\\"));
}

#else

namespace
{
constexpr const char* valuesFileName = "@values.xml";

bool isUsableName (const juce::String& name)
{
    // The values file's own name is refused too: a subkey folder of that name would stand where
    // its parent key's values file belongs.
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/')
           && ! name.containsAnyOf ("\r\n\t") && name != valuesFileName;
}

// A key path names a folder of the store: one folder per key name, root key first. A name
// that could leave the store (".." or a slash) makes the whole path unusable.
juce::File keyFolder (const juce::File& store, const juce::String& keyPath)
{
    if (store == juce::File())
        return {};

    auto names = juce::StringArray::fromTokens (keyPath, "\\", "");
    // Doubled or trailing backslashes drop out here, so "HKEY_CURRENT_USER\\Software\" gives the
    // same two names as "HKEY_CURRENT_USER\Software".
    names.removeEmptyStrings (false);

    // Without this an empty path would name the store folder itself, and deleteKey would delete
    // every key in it.
    if (names.isEmpty())
        return {};

    auto folder = store;

    for (const auto& name : names)
    {
        if (! isUsableName (name))
            return {};

        folder = folder.getChildFile (name);
    }

    return folder;
}

// Where a value lies; an empty keyFolder marks a path that names no value.
struct ValueAddress
{
    juce::File keyFolder;
    juce::String name;
};

ValueAddress valueAddress (const juce::File& store, const juce::String& valuePath)
{
    const auto name = valuePath.fromLastOccurrenceOf ("\\", false, false);
    const auto key = valuePath.upToLastOccurrenceOf ("\\", false, false);

    // JUCE returns the whole text for both parts when there is no backslash, so "Version" would
    // become key and name at once. A trailing backslash leaves the name empty.
    if (! valuePath.containsChar ('\\') || name.isEmpty())
        return {};

    return { keyFolder (store, key), name };
}

// Gives an empty root element when the file is missing or refused, so callers can search the
// result without a null check.
std::unique_ptr<juce::XmlElement> readValues (const juce::File& folder)
{
    auto xml = readOutsideXml (folder.getChildFile (valuesFileName), "RegistryKey").xml;
    return xml != nullptr ? std::move (xml) : std::make_unique<juce::XmlElement> ("RegistryKey");
}

// Names match whatever their case, as in the Windows registry. The element found still belongs to
// `values`.
juce::XmlElement* findValue (juce::XmlElement& values, const juce::String& name)
{
    for (auto* value : values.getChildWithTagNameIterator ("Value"))
        if (value->getStringAttribute ("name").equalsIgnoreCase (name))
            return value;

    return nullptr;
}

// Reads the key's whole file, changes one element and writes it all back, so the key's other
// values survive. Missing key folders are made on the way.
bool writeValue (const juce::File& store, const juce::String& valuePath, const juce::String& type,
                 const juce::String& data)
{
    const auto address = valueAddress (store, valuePath);

    if (address.keyFolder == juce::File() || ! address.keyFolder.createDirectory().wasOk())
        return false;

    auto values = readValues (address.keyFolder);
    auto* value = findValue (*values, address.name);

    if (value == nullptr)
    {
        value = values->createNewChildElement ("Value");
        value->setAttribute ("name", address.name);
    }

    // The type is replaced with the data, so setDword on a former string leaves one element, now
    // REG_DWORD.
    value->setAttribute ("type", type);
    value->setAttribute ("data", data);
    return values->writeTo (address.keyFolder.getChildFile (valuesFileName));
}

// The pointer returned points into the tree that `holder` owns, so the caller must keep `holder`
// alive while using it.
const juce::XmlElement* readValue (const juce::File& store, const juce::String& valuePath,
                                   std::unique_ptr<juce::XmlElement>& holder)
{
    const auto address = valueAddress (store, valuePath);

    if (address.keyFolder == juce::File() || ! address.keyFolder.isDirectory())
        return nullptr;

    holder = readValues (address.keyFolder);
    return findValue (*holder, address.name);
}
} // namespace

bool Registry::setString (const juce::String& valuePath, const juce::String& data)
{
    return writeValue (store, valuePath, "REG_SZ", data);
}

bool Registry::setDword (const juce::String& valuePath, juce::uint32 data)
{
    return writeValue (store, valuePath, "REG_DWORD", juce::String (data));
}

juce::String Registry::getString (const juce::String& valuePath, const juce::String& fallback) const
{
    std::unique_ptr<juce::XmlElement> holder;
    const auto* value = readValue (store, valuePath, holder);
    // A value stored by setDword gives the fallback, not its digits; a stored empty string comes
    // back empty.
    return value != nullptr && value->getStringAttribute ("type") == "REG_SZ"
               ? value->getStringAttribute ("data")
               : fallback;
}

std::optional<juce::uint32> Registry::getDword (const juce::String& valuePath) const
{
    std::unique_ptr<juce::XmlElement> holder;
    const auto* value = readValue (store, valuePath, holder);

    if (value == nullptr || value->getStringAttribute ("type") != "REG_DWORD")
        return std::nullopt;

    // Decimal digits that fit 32 bits, as the substitute writes them; anything else ("NaN",
    // "1e9", a sign, a number past 32 bits) is not a value of this type.
    const auto data = value->getStringAttribute ("data");

    // Ten digits at most keep the number well within 64 bits, so the comparison is exact:
    // "4294967295" passes, "4294967296" has ten digits too but is refused.
    if (data.isEmpty() || data.length() > 10 || ! data.containsOnly ("0123456789")
        || data.getLargeIntValue() > std::numeric_limits<juce::uint32>::max())
        return std::nullopt;

    return static_cast<juce::uint32> (data.getLargeIntValue());
}

bool Registry::deleteKey (const juce::String& keyPath)
{
    const auto folder = keyFolder (store, keyPath);

    if (folder == juce::File())
        return false;

    // `false` keeps the deletion from following symbolic links. Subkeys are folders inside this
    // one and go with it; the check below then decides the answer.
    folder.deleteRecursively (false);
    return ! folder.exists();
}

// A key exists once its folder does, so writing one value also makes its parent keys exist.
bool Registry::keyExists (const juce::String& keyPath) const
{
    const auto folder = keyFolder (store, keyPath);
    return folder != juce::File() && folder.isDirectory();
}

#endif

} // namespace ovrix::setup
