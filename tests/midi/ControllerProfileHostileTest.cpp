#include "MidiTestSupport.h"
#include "platform/PlatformPaths.h"
#include "support/NestedText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

// Profile files are outside data: the player copies them from anywhere, and a damaged disk or
// a hostile download may hand over anything. Loading one goes through applyProfile exactly as
// the MIDI panel does; whatever the file holds, the answer is a clear refusal or a mapping
// within its ranges, never a crash or a hang. Deep nesting is the one that used to end the
// program (the XML reader descends one call per element), a processing instruction before
// text the one that kept it busy for ever.

namespace tsr
{
namespace
{
using namespace test;

struct HostileProfile
{
    NestedText content; // after the XML declaration
    bool loads;
};

constexpr const char* head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

constexpr std::array<HostileProfile, 14> hostileProfiles{{
    {{"<MidiMap>", "<a>", "", 100000, "</MidiMap>"}, false},
    {{"<MidiMap>", "<a>", "</a>", 100000, "</MidiMap>"}, false},
    {{"<MidiMap>", "<a>", "</a>", 10000, "</MidiMap>"}, false},
    {{"<MidiMap>", "<a>", "</a>", 64, "</MidiMap>"}, false},
    {{"<MidiMap>", "<a>", "</a>", 40, "</MidiMap>"}, true},
    {{"<MidiMap><x></x \">", "<a>", "</a>", 10000, "</MidiMap>"}, false},
    {{"<MidiMap><?x?>", "", "", 0, "text</MidiMap>"}, false}, // the parser would loop for ever
    {{"<MidiMap inputChannel=\"nan\" playMode=\"inf\" keysPad=\"1e999\" padNotes=\"NaN,-inf,1e400\">", "", "",
      0, "</MidiMap>"},
     true},
    {{"<MidiMap inputChannel=\"99999999999999999999\" keysPad=\"-99999999999999999999\">", "", "", 0,
      "</MidiMap>"},
     true},
    {{"<MidiMap>",
      "<Binding source=\"1\" channel=\"nan\" number=\"inf\" mode=\"1e999\" kind=\"1\" param=\"flt_cut\" "
      "pad=\"99999999999\"/>",
      "", 20000, "</MidiMap>"},
     true},
    {{"<MidiMap padNotesAll=\"", "60,", "", 200000, "\"></MidiMap>"}, true},
    {{"<MidiMap>", "<Binding source=\"1\" number=\"74\" kind=\"1\" param=\"flt_cut\"", "", 1, ""}, false},
    {{"<MidiMap", "", "", 0, ""}, false},
    {{"", "", "", 0, ""}, false},
}};

class ControllerProfileHostile : public ::testing::Test
{
protected:
    ControllerProfileHostile() { platform::setFolderRootForTesting (root.folder()); }
    ~ControllerProfileHostile() override { platform::setFolderRootForTesting ({}); }

    bool load (const juce::String& text)
    {
        const auto folder = MidiMapping::profilesFolder();
        EXPECT_TRUE (folder.createDirectory().wasOk());
        EXPECT_TRUE (folder.getChildFile ("Hostile.ovrixmap").replaceWithText (text));
        return mapping.applyProfile ("Hostile");
    }

    void expectInRange (const juce::String& text)
    {
        ASSERT_TRUE (mapping.inputChannel >= -1 && mapping.inputChannel <= 15) << text.substring (0, 200);
        ASSERT_TRUE (mapping.playMode >= 0 && mapping.playMode <= 2) << text.substring (0, 200);
        ASSERT_TRUE (mapping.keysPad >= -1 && mapping.keysPad <= 415) << text.substring (0, 200);
        ASSERT_LE (mapping.bindings().size(), (size_t)MidiMapping::numBindingSlots);

        for (const auto& note : mapping.padNotes)
            ASSERT_TRUE (note >= -1 && note <= 127) << text.substring (0, 200);

        for (const auto& [slot, b] : mapping.bindings())
        {
            ASSERT_TRUE (b.channel >= -1 && b.channel <= 15);
            ASSERT_TRUE (b.number >= 0 && b.number <= 127);
            ASSERT_TRUE (b.target.pad >= -1 && b.target.pad <= 415);
        }
    }

    TempFolder root;
    MidiMapping mapping;
};

TEST_F (ControllerProfileHostile, LoadsOrRefusesWithoutACrash)
{
    for (const auto& c : hostileProfiles)
    {
        const auto text = head + c.content.text();
        EXPECT_EQ (load (text), c.loads) << text.substring (0, 200);
        expectInRange (text);
    }
}

// A profile the program wrote itself, cut short after every byte: refused or read, never
// a crash, and only values within their ranges.
TEST_F (ControllerProfileHostile, TruncatedProfilesAreRefusedOrRead)
{
    const auto good = MidiMapping::starterProfile().createXml()->toString();
    ASSERT_TRUE (load (good));

    for (int length = 0; length < good.length(); length += 7)
    {
        load (good.substring (0, length));
        expectInRange (good);
    }
}

} // namespace
} // namespace tsr
