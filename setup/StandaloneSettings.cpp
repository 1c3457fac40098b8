#include "StandaloneSettings.h"

#include "system/FileCalls.h"
#include "system/FolderGuard.h"
#include "system/OutsideXml.h"

namespace ovrix::setup
{
namespace
{
// The parts of a file of JUCE's PropertiesFile, the form the standalone program saves.
constexpr const char* propertiesTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";

bool deleteWhole (const HeldFolder& folder, const juce::String& name)
{
    return folder.remove (name) && folder.kindOf (name) == HeldFolder::Kind::none;
}

/** True when at least one entry went. */
bool removeDeviceEntries (juce::XmlElement& properties)
{
    auto removed = false;

    for (auto* entry = properties.getFirstChildElement(); entry != nullptr;)
    {
        auto* next = entry->getNextElement();

        if (entry->hasTagName (valueTag) && isAudioDeviceEntry (entry->getStringAttribute (nameAttribute)))
        {
            properties.removeChildElement (entry, true);
            removed = true;
        }

        entry = next;
    }

    return removed;
}
} // namespace

bool isAudioDeviceEntry (const juce::String& name)
{
    return name == "audioSetup" || name == "shouldMuteInput";
}

juce::String removeAudioDeviceSettings (const juce::File& folder, const juce::File& settings)
{
    if (!settings.exists() && !settings.isSymbolicLink())
        return {};

    const auto leftIn = audioSettingsLeftIn (settings.getFullPathName());

    // The folder is the program's own: a link in its place is not followed either. Everything
    // in it is reached through its handle from here on.
    const FolderGuard guard (folder, settings, FolderGuard::Root::ours);
    const auto& held = guard.folder();
    const auto name = settings.getFileName();
    const auto goneWhole = [&held, &name, &leftIn]
    { return deleteWhole (held, name) ? juce::String() : leftIn; };
    files::beforeChange (settings);

    if (!guard.holds())
        return leftIn;

    // A link is never read through: what it points at is no file of the program's.
    if (const auto kind = held.kindOf (name); kind == HeldFolder::Kind::none)
        return {};
    else if (kind != HeldFolder::Kind::file)
        return goneWhole();

    // Read without following a link, so the file is taken as it is now. Only a file read in
    // full and found to be no settings goes whole; one that could not be read (denied, an I/O
    // error, swapped for a link or grown past the limit since it was looked at) may still
    // hold the session, and stays; so does one too large to read, which may hold it too.
    const auto bytes = files::readPlainFile (held, name, static_cast<size_t> (maxSettingsBytes));

    if (!bytes.has_value())
        return leftIn;

    const auto read = parseOutsideXml (
        juce::String::createStringFromData (bytes->getData(), static_cast<int> (bytes->getSize())),
        propertiesTag, maxSettingsBytes);

    if (read.xml == nullptr)
        return goneWhole();

    if (!removeDeviceEntries (*read.xml))
        return {};

    // Written as the program's own properties file writes itself, so every entry it saved
    // comes back with the bytes it had.
    juce::MemoryOutputStream text;
    read.xml->writeTo (text, {});

    // A write that failed deleted what it made: a name it could not make holds no file of
    // this reset's.
    const auto temporary = files::temporaryIn (held, name);
    juce::MemoryInputStream in (text.getData(), text.getDataSize(), false);
    const auto written =
        files::writeNewFile (in, held, temporary, static_cast<juce::int64> (text.getDataSize()));

    if (!written.has_value())
        return leftIn;

    if (!guard.holds())
    {
        held.remove (temporary, written->identity);
        return leftIn;
    }

    switch (const auto placement = files::putInPlace (held, name, *written); placement.placed)
    {
        case files::Placed::newFile: return {};
        case files::Placed::oldFile: return leftIn;
        case files::Placed::setAside:
            return audioSettingsSetAside (settings, placement);
    }

    return leftIn;
}

juce::String audioSettingsLeftIn (const juce::String& settingsPath)
{
    return "Could not take the audio settings out of " + settingsPath +
           ": it could not be read or written, or is larger than " + juce::String (maxSettingsBytes >> 20) +
           " MB, and stays as it was. Choose the audio device in the standalone app under Options > "
           "Audio/MIDI Settings instead.";
}

juce::String audioSettingsSetAside (const juce::File& settings, const files::Placement& placement)
{
    const auto failed = "Could not take the audio settings out of " + settings.getFullPathName() + ": " +
                        files::setAsideWords (placement) + ".";

    if (!placement.kept.existsAsFile())
        return failed;

    return failed + " It holds your session without the audio settings: rename it to \"" +
           settings.getFileName() + "\" to keep it.";
}

} // namespace ovrix::setup
