#include "MidiMapping.h"

#include "engine/model/PadParamRules.h"
#include "platform/PlatformPaths.h"
#include "platform/TextNesting.h"

// Controller profiles: one "MidiMap" element per XML file in the profiles folder of the
// user-data folder. Every path is built on the folder the system names; when it names none,
// profiles are simply unavailable rather than read from or written to whatever folder the
// host happens to run in.

namespace tsr
{

namespace
{
const juce::String userDataFolderName ("ovrix Tessara");
const juce::String legacyFolderName ("TSR Tessara");
const juce::String profilesFolderName ("Controller Profiles");
const juce::String profileExtension (".ovrixmap");
const juce::String legacyPattern ("*.tsrmap");
const juce::String defaultProfileName ("Default (notes 36-51)");
const juce::String starterProfileName ("Arturia MiniLab 3 (starter)");

// The starter profile's knobs, in slot order: controller and pad parameter id.
constexpr std::pair<int, const char*> starterBindings[]{
    {74, "flt_cut"}, {71, "flt_res"}, {76, "attack"}, {77, "decay"},    {93, "tune"},       {18, "drv_amt"},
    {19, "rev_mix"}, {16, "dly_mix"}, {82, "volume"}, {83, "col_warm"}, {85, "col_crunch"}, {17, "col_air"},
};

juce::File childProfile (const juce::File& folder, const juce::String& name)
{
    // Only a name that is one ordinary file directly inside the folder: no path, and no
    // Windows device such as NUL, which would swallow the profile.
    if (folder == juce::File() || !platform::isPortableFileName (name))
        return {};

    const auto file = folder.getChildFile (name + profileExtension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

// The XML writer's default format: declaration first, lines wrapped at 60 characters and
// "\r\n" line ends. It writes a temporary file beside the target and then moves it over,
// so a failed write never leaves half a profile behind.
bool writeProfileXml (const juce::File& file, const juce::ValueTree& profile)
{
    const auto xml = profile.createXml();
    return xml != nullptr && xml->writeTo (file);
}

void migrateLegacyProfiles (const juce::File& base, const juce::File& folder)
{
    const auto legacy = base.getChildFile (legacyFolderName).getChildFile (profilesFolderName);

    if (!legacy.isDirectory() || !folder.createDirectory().wasOk())
        return;

    for (const auto& old : legacy.findChildFiles (juce::File::findFiles, false, legacyPattern))
        if (const auto target = childProfile (folder, old.getFileNameWithoutExtension());
            target != juce::File())
            old.copyFileTo (target);
}
} // namespace

juce::File MidiMapping::profilesFolder()
{
    const auto base = platform::userAppDataFolder();

    if (base == juce::File())
        return {};

    const auto folder = base.getChildFile (userDataFolderName).getChildFile (profilesFolderName);

    if (!folder.isDirectory())
        migrateLegacyProfiles (base, folder);

    return folder;
}

juce::StringArray MidiMapping::listProfiles()
{
    juce::StringArray names;
    const auto folder = profilesFolder();

    if (folder == juce::File() || !folder.isDirectory())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + profileExtension))
        names.add (file.getFileNameWithoutExtension());

    names.sort (true);
    return names;
}

juce::ValueTree MidiMapping::starterProfile()
{
    MidiMapping mapping;

    for (int pad = 0; pad < padsPerBank; ++pad)
        mapping.setPadNote (pad, 36 + pad);

    for (const auto& [controller, id] : starterBindings)
        mapping.addBinding ({Source::controlChange,
                             -1,
                             controller,
                             Mode::absolute,
                             {TargetKind::padParam, paramIndexForId (id), -1}});

    return mapping.writeState();
}

void MidiMapping::writeProfileFile (const juce::File& folder, const juce::String& name,
                                    const juce::ValueTree& profile)
{
    // A file that is there already is the player's, edited or not: never replaced.
    if (const auto file = childProfile (folder, name); file != juce::File() && !file.exists())
        writeProfileXml (file, profile);
}

void MidiMapping::installFactoryProfiles()
{
    const auto folder = profilesFolder();

    if (folder == juce::File() || !folder.createDirectory().wasOk())
        return;

    writeProfileFile (folder, defaultProfileName, MidiMapping().writeState());
    writeProfileFile (folder, starterProfileName, starterProfile());
}

juce::File MidiMapping::profileFile (const juce::String& name)
{
    return childProfile (profilesFolder(), juce::File::createLegalFileName (name));
}

bool MidiMapping::applyProfile (const juce::String& name)
{
    const auto file = profileFile (name);

    if (!file.existsAsFile())
        return false;

    // Parsed from its text, not from the file, so a document type in the file cannot make
    // the parser read other files; and only once the text is known to nest no deeper than
    // the parser's stack allows and to be none the parser would loop on.
    const auto text = file.loadFileAsString();

    if (!platform::xmlNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return false;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return false;

    readState (juce::ValueTree::fromXml (*xml));
    return true;
}

bool MidiMapping::saveProfile (const juce::String& name) const
{
    const auto file = profileFile (name.trim());

    return file != juce::File() && file.getParentDirectory().createDirectory().wasOk() &&
           !file.isDirectory() && writeProfileXml (file, writeState());
}

} // namespace tsr
