/*
 * Feeds damaged, oversized and malformed install.xml texts to Engine::readManifest and
 * readInstalled and checks what comes back. manifestCases builds one table, shared by three of the
 * tests, that pairs a text with the refusal expected for it. readManifest returns the reason for a
 * refusal, or an empty string when the text was read, and fills the InstallState passed to it. The
 * tests that use SetupRoot damage the manifest of a finished installation, which readInstalled
 * must still report as installed.
 */
#include "SetupTestSupport.h"

#include "setup/Versions.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovrix::setup
{
namespace
{
using namespace test;

// install.xml lies in the program folder, where a damaged disk or anyone who can write
// there may leave any bytes. The reader gives each crafted text below either a clear
// refusal (and leaves the state as it was) or a reading, and never crashes.
struct ManifestCase
{
    // Shown when a check fails, and compared by NumbersReadAsText to pick its checks, so a case
    // renamed here must be renamed there too.
    const char* name;
    juce::String text;
    // Compared as a whole string, so a change to the reader's wording has to be made here as well.
    const char* refusal; // nullptr when the text is read
};

// The root counts as a level: nested (63, true) is 64 deep and is read, while nested (64, true) is
// 65 deep and is refused. With closed false the inner tags stay open but the root's end tag still
// follows, so the tags do not match either.
juce::String nested (int levels, bool closed)
{
    return "<ovrixInstall>" + juce::String::repeatedString ("<a>", levels)
           + (closed ? juce::String::repeatedString ("</a>", levels) : juce::String()) + "</ovrixInstall>";
}

// An entry takes 36 bytes plus the digits of its number. 5000 of them make 198919 bytes with the
// root's tags, well below the limit of 1048576, and 40000 make 1628919, which is above it.
juce::String files (int count)
{
    juce::MemoryOutputStream text;
    text << "<ovrixInstall>";
    for (int i = 0; i < count; ++i)
        text << "<File root=\"app\" path=\"docs/f" << i << ".txt\"/>";
    text << "</ovrixInstall>";
    return text.toString();
}

// A document type is refused for being declared, in capitals or small letters, whatever its
// entities would expand to. An entity used without any declaration counts as malformed XML
// instead.
std::vector<ManifestCase> manifestCases()
{
    // The huge attribute holds 2 << 20 = 2097152 nines, twice the size limit, so it is refused for
    // its size although it has a single element.
    return {
        { "deep nesting", nested (100000, true), "it nests deeper than 64 levels or is not well-formed XML" },
        { "deep nesting cut short", nested (100000, false), "it nests deeper than 64 levels or is not well-formed XML" },
        { "nesting at the limit", nested (63, true), nullptr },
        { "one level past the limit", nested (64, true), "it nests deeper than 64 levels or is not well-formed XML" },
        { "entity that names itself", R"(<!DOCTYPE a [<!ENTITY x "&x;">]><ovrixInstall version="&x;"/>)",
          "it declares a document type" },
        { "entities that multiply", R"(<!DOCTYPE a [<!ENTITY a "xxxxxxxxxx"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]><ovrixInstall version="&c;"/>)",
          "it declares a document type" },
        { "document type naming a file", R"(<!doctype ovrixInstall SYSTEM "/etc/passwd"><ovrixInstall/>)",
          "it declares a document type" },
        { "NaN and infinities",
          R"(<ovrixInstall version="NaN" standalone="NaN" startMenu="inf" desktop="-Infinity"><File root="vst3" path="ovrix Tessara.vst3/1e999"/></ovrixInstall>)",
          nullptr },
        { "huge numbers", R"(<ovrixInstall version="99999999999999999999999999.1e308.-0x7fffffffffffffffffff"/>)", nullptr },
        { "huge count of files", files (40000), "it is larger than 1048576 bytes" },
        { "many files within the limit", files (5000), nullptr },
        { "one huge attribute", "<ovrixInstall version=\"" + juce::String::repeatedString ("9", 2 << 20) + "\"/>",
          "it is larger than 1048576 bytes" },
        { "empty", "", "it is not complete XML" },
        { "text without a tag", "install", "it nests deeper than 64 levels or is not well-formed XML" },
        { "unclosed root", "<ovrixInstall version=\"1.6.5\">", "it nests deeper than 64 levels or is not well-formed XML" },
        { "unknown entity", R"(<ovrixInstall version="&x;"/>)", "it nests deeper than 64 levels or is not well-formed XML" },
    };
}

TEST (ManifestFuzz, CraftedTextsAreRefusedOrRead)
{
    tsr::test::TempFolder temp;
    const auto manifest = temp.file ("install.xml");

    for (const auto& c : manifestCases())
    {
        // The null line ending makes JUCE write the text as it stands; its default would turn line
        // feeds into CR LF.
        ASSERT_TRUE (manifest.replaceWithText (c.text, false, false, nullptr)) << c.name;

        InstallState state;
        // A marker that no case contains: if it is still there after a refusal, the reader did not
        // touch the version.
        state.version = "registry";
        const auto refusal = Engine::readManifest (manifest, state);

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (refusal, juce::String (c.refusal)) << c.name;
            EXPECT_EQ (state.version, juce::String ("registry")) << c.name;
            EXPECT_TRUE (state.appFiles.isEmpty() && state.vst3Files.isEmpty()) << c.name;
        }
        else
        {
            EXPECT_EQ (refusal, juce::String()) << c.name;
        }
    }
}

// What the readable cases above give: numbers are never parsed as numbers in the manifest,
// and versions compare by their leading digits, saturating.
TEST (ManifestFuzz, NumbersReadAsText)
{
    tsr::test::TempFolder temp;
    const auto manifest = temp.file ("install.xml");

    for (const auto& c : manifestCases())
    {
        InstallState state;
        manifest.replaceWithText (c.text, false, false, nullptr);
        Engine::readManifest (manifest, state);

        if (juce::String (c.name) == "NaN and infinities")
        {
            EXPECT_EQ (state.version, juce::String ("NaN"));
            EXPECT_FALSE (state.standalone);
            EXPECT_FALSE (state.startMenu);
            EXPECT_FALSE (state.desktop);
            EXPECT_EQ (state.vst3Files, juce::StringArray ("ovrix Tessara.vst3/1e999"));
            // "NaN" has no leading digits, so it ranks below any version that starts with 1.
            EXPECT_EQ (compareVersions (state.version, "1.6.5"), -1);
        }
        else if (juce::String (c.name) == "huge numbers")
        {
            // The first part has far more digits than an integer holds. It must stop at the
            // largest value and rank above 1, not wrap round to something smaller.
            EXPECT_EQ (compareVersions (state.version, "1.6.5"), 1);
            EXPECT_EQ (compareVersions (state.version, state.version), 0);
        }
        else if (juce::String (c.name) == "many files within the limit")
        {
            EXPECT_EQ (state.appFiles.size(), 5000);
        }
    }
}

// The file is never created. A missing manifest has its own message, apart from the "it is not
// complete XML" that an empty one gives.
TEST (ManifestFuzz, AMissingManifestIsRefused)
{
    tsr::test::TempFolder temp;
    InstallState state;
    EXPECT_EQ (Engine::readManifest (temp.file ("install.xml"), state), juce::String ("it is missing"));
}

// A real manifest cut short at every byte is refused until its root element closes, and
// damaged at random bytes it is refused or read; readInstalled survives every one.
TEST (ManifestFuzz, CutAndDamagedManifests)
{
    SetupRoot setup;
    setup.installDefault();
    const auto manifest = setup.app ("install.xml");
    const auto original = manifest.loadFileAsString();
    // The end tag is 15 characters long, so rootEnd is the index just past it. Were the tag not
    // found, indexOf would give -1 and rootEnd 14, which the next check stops.
    const auto rootEnd = original.indexOf ("</ovrixInstall>") + 15;
    ASSERT_GT (rootEnd, 15);

    // A cut keeps the characters before that index. At rootEnd - 1 the final > is lacking and the
    // text is refused; at rootEnd the root is closed and it is read, even without what follows.
    for (int cut = 0; cut < original.length(); ++cut)
    {
        ASSERT_TRUE (manifest.replaceWithText (original.substring (0, cut), false, false, nullptr));
        InstallState state;
        const auto refusal = Engine::readManifest (manifest, state);
        EXPECT_EQ (refusal.isNotEmpty(), cut < rootEnd) << "cut at " << cut << ": " << refusal;
        EXPECT_TRUE (setup.engine().readInstalled().installed) << "cut at " << cut;
    }

    // The fixed seed gives the same damage on every run, so a round that fails can be repeated.
    juce::Random random (27);
    for (int round = 0; round < 300; ++round)
    {
        juce::MemoryBlock damaged (original.toRawUTF8(), original.getNumBytesAsUTF8());
        // The bound is drawn again on each pass. The first pass always runs and a seventh never
        // can, since 6 < 1 + 5 is false, so a round writes one to six bytes.
        for (int flips = 0; flips < 1 + random.nextInt (6); ++flips)
            static_cast<char*> (damaged.getData())[random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);

        // Written as raw bytes, because the damaged text may no longer be valid UTF-8.
        ASSERT_TRUE (manifest.replaceWithData (damaged.getData(), damaged.getSize()));
        InstallState state;
        const auto refusal = Engine::readManifest (manifest, state);
        // The default installation lists 10 files. Damage may lose or spoil entries, but a text
        // that is still read must not yield more than that.
        EXPECT_TRUE (refusal.isNotEmpty() || state.appFiles.size() + state.vst3Files.size() <= 10) << round;
        EXPECT_TRUE (setup.engine().readInstalled().installed) << round;
    }
}

// Every crafted text goes through readInstalled too, as the setup reads it at its start.
TEST (ManifestFuzz, ReadInstalledSurvivesEveryCase)
{
    SetupRoot setup;
    setup.installDefault();

    for (const auto& c : manifestCases())
    {
        ASSERT_TRUE (setup.app ("install.xml").replaceWithText (c.text, false, false, nullptr)) << c.name;
        const auto state = setup.engine().readInstalled();
        EXPECT_TRUE (state.installed) << c.name;

        if (c.refusal != nullptr)
        {
            EXPECT_EQ (state.version, juce::String ("1.6.5")) << c.name; // the registry's
        }
    }
}

} // namespace
} // namespace ovrix::setup
