/*
 * Checks how the sample pool and the effect settings of its slots are saved to XML and read back.
 * Writing takes two steps: the bank table makes the tree, then the values and effect orders of the
 * slot rows are added from the pad table. Reading empties the pool and resets the slot rows, fills
 * them from the "Sample" children, and returns the slots whose files still have to be loaded. Bad
 * input is dropped piece by piece, and the last test feeds in damaged text to show that nothing
 * reaches a slot the input did not name.
 */
#include "ModelAssets.h"
#include "engine/model/PadParamRules.h"
#include "engine/model/PadTable.h"
#include "engine/model/SampleBankTable.h"
#include "platform/PlatformPaths.h"
#include "support/BrokenXml.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace tsr
{
namespace
{
const int fltCut = paramIndexForId ("flt_cut");
const int fltOn = paramIndexForId ("flt_on");
const int eqLowGain = paramIndexForId ("eq_lg");
const int volume = paramIndexForId ("volume");

// The pad table holds the rows of pads and of sample slots together; those of the slots start at
// firstSlotRow, so slot 17 is found at firstSlotRow + 17.
int slotRow (int slot)
{
    return PadTable::firstSlotRow + slot;
}

// Compares floats exactly, so a value that is merely close to its default counts as changed. The
// effect order is part of the check, since moving an effect changes no parameter.
bool rowHasDefaults (const PadTable& pads, int row)
{
    for (int i = 0; i < numPadParams; ++i)
        if (pads.param (row, i) != padParamTable[(size_t)i].defaultValue)
            return false;
    return pads.row (row).chainOrder.load() == ChainOrder::identityWord;
}

// The two tables whose contents make up the saved state. The helpers list what differs from an
// empty model, so a test can compare whole lists and also notice a slot that should have stayed
// untouched.
struct Model
{
    PadTable pads;
    SampleBankTable banks;

    juce::String write() const
    {
        // writeSlotRows adds to the tree that writeState returns, so it has to come second.
        auto tree = banks.writeState();
        SampleBankTable::writeSlotRows (tree, pads);
        return tree.toXmlString();
    }

    // Returns the slots whose files the caller has to load, in the order in which the reader met
    // them.
    std::vector<int> read (const juce::String& xml)
    {
        return banks.readState (juce::ValueTree::fromXml (xml), pads);
    }

    // Any state other than empty counts, so slots that are loading, missing or failed are listed
    // too.
    std::vector<int> filledSlots() const
    {
        std::vector<int> filled;
        for (int s = 0; s < SampleBankTable::numSlots; ++s)
            if (banks.slot (s).state != LoadState::empty)
                filled.push_back (s);
        return filled;
    }

    // Looks at the effect rows alone; a slot without a file can appear here.
    std::vector<int> changedSlotRows() const
    {
        std::vector<int> changed;
        for (int s = 0; s < SampleBankTable::numSlots; ++s)
            if (!rowHasDefaults (pads, slotRow (s)))
                changed.push_back (s);
        return changed;
    }
};

// A pool in use: slots 0, 17 and 127 hold files (a Windows path, a Linux path with a name the
// user gave, a network path); slot 17's chain has the filter on and a low cut-off, slot 0's
// chain runs the reverb first. The voice parameters of slot rows are never saved.
void fillPool (Model& m)
{
    // Slot 0 is the only one with a real asset; the other two stay in the loading state, so the
    // saved form must not depend on audio being there.
    const auto loaded = test::makeAsset (100, "Kick 01");
    m.banks.setSlot (0, {loaded, "C:\\Samples\\Kick 01.wav", "Kick 01", false, LoadState::loaded, {}});
    m.banks.markLoading (17, "/home/me/loops/break.wav");
    // The name is set after markLoading, which would otherwise replace it with the one from the
    // file. Its & and < also make the writer escape them.
    m.banks.slot (17).name = "Amen & <co>";
    m.banks.slot (17).customName = true;
    m.banks.markLoading (127, "\\\\server\\share\\pad.flac");
    m.banks.setCurrentSlot (17);
    m.banks.setCurrentBank (1);

    m.pads.setParam (slotRow (17), fltOn, 1.0f);
    m.pads.setParam (slotRow (17), fltCut, 640.5f);
    m.pads.setParam (slotRow (17), eqLowGain, -0.1f);
    m.pads.setParam (slotRow (17), volume, -6.0f);
    // Moves the effect in place 9 to the front and shifts the rest back by one, which gives
    // 9,0,1,2,3,4,5,6,7,8.
    m.pads.moveChainSlot (slotRow (0), 9, 0);
}

TEST (SampleBanksState, WritesFilesNamesValuesAndOrders)
{
    Model m;
    fillPool (m);
    // The text is examined as plain XML, without readState, so that a mistake shared by writer and
    // reader cannot hide.
    const auto xml = juce::parseXML (m.write());
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "SampleBanks");
    EXPECT_EQ (xml->getStringAttribute ("current"), "17");
    EXPECT_EQ (xml->getStringAttribute ("bank"), "1");
    // Only filled slots get a child: 3 out of 128.
    ASSERT_EQ (xml->getNumChildElements(), 3);

    const auto* kick = xml->getChildElement (0);
    EXPECT_EQ (kick->getTagName(), "Sample");
    EXPECT_EQ (kick->getStringAttribute ("slot"), "0");
    EXPECT_EQ (kick->getStringAttribute ("file"), "C:\\Samples\\Kick 01.wav");
    // The name equals the one the file would give and is not marked as the user's, so it is left
    // out and derived again on reading.
    EXPECT_FALSE (kick->hasAttribute ("name"));
    EXPECT_EQ (kick->getStringAttribute ("fx"), "9,0,1,2,3,4,5,6,7,8");
    EXPECT_EQ (kick->getNumChildElements(), 0);

    const auto* loop = xml->getChildElement (1);
    EXPECT_EQ (loop->getStringAttribute ("name"), "Amen & <co>");
    EXPECT_FALSE (loop->hasAttribute ("fx"));
    std::set<std::string> ids;
    for (const auto* p : loop->getChildIterator())
    {
        EXPECT_EQ (p->getTagName(), "P");
        ids.insert (p->getStringAttribute ("id").toStdString());
        if (p->getStringAttribute ("id") == "flt_cut")
        {
            // 640.5 has an exact binary form, so the text can be compared as a double without
            // rounding trouble.
            EXPECT_DOUBLE_EQ (p->getDoubleAttribute ("v"), 640.5);
        }
    }
    // Only values that differ from their defaults are written. Volume was changed as well, but it
    // is a voice parameter and must not appear.
    EXPECT_EQ (ids, (std::set<std::string>{"flt_on", "flt_cut", "eq_lg"}));

    // A default row and the identity order give a bare child.
    const auto* pad = xml->getChildElement (2);
    // The two attributes are the slot and the file.
    EXPECT_EQ (pad->getNumAttributes(), 2);
    EXPECT_EQ (pad->getNumChildElements(), 0);
}

TEST (SampleBanksState, WriteReadWriteGivesTheSameXml)
{
    Model original;
    fillPool (original);
    const auto first = original.write();

    Model restored;
    restored.pads.setParam (slotRow (40), fltCut, 100.0f); // rows are reset by reading
    restored.pads.setParam (5, volume, -3.0f);             // pad rows are not

    // The result names all three files, including the one that was already loaded when the state
    // was written.
    EXPECT_EQ (restored.read (first), (std::vector<int>{0, 17, 127}));
    // Comparing the text also covers -0.1, which has no exact binary form: its written digits must
    // lead back to a float that is written the same way.
    EXPECT_EQ (restored.write(), first);

    EXPECT_EQ (restored.banks.slot (17).name, "Amen & <co>");
    EXPECT_TRUE (restored.banks.slot (17).customName);
    EXPECT_EQ (restored.banks.slot (0).name, "Kick 01");
    // Nobody gave this slot a name, so it comes from the network path, \\server\share\pad.flac.
    EXPECT_EQ (restored.banks.slot (127).name, "pad");
    // The state itself is not restored: slot 0 was loaded when saved, but the new model has no
    // audio for it yet.
    EXPECT_EQ (restored.banks.slot (0).state, LoadState::loading);
    EXPECT_EQ (restored.banks.getCurrentSlot(), 17);
    EXPECT_EQ (restored.banks.getCurrentBank(), 1);
    EXPECT_EQ (restored.pads.param (slotRow (17), fltCut), 640.5f);
    // fillPool set the volume to -6, which was not saved, so the row shows the default.
    EXPECT_EQ (restored.pads.param (slotRow (17), volume), 0.0f);
    EXPECT_EQ (restored.pads.chainOrder (slotRow (0)), original.pads.chainOrder (slotRow (0)));
    EXPECT_TRUE (rowHasDefaults (restored.pads, slotRow (40)));
    EXPECT_EQ (restored.pads.param (5, volume), -3.0f);
}

// One "Sample" child at a time, carrying a filter cut-off of 500 Hz for its row. A child that
// names no valid slot is skipped whole: nothing of it lands in another slot.
TEST (SampleBanksState, ReadsSampleChildrenLeniently)
{
    struct Case
    {
        const char* child;
        int loadedSlot; // -1: no file loaded
        int changedRow; // slot whose row takes the cut-off; -1: none
    };
    // The slot number is judged first, and a bad one discards the whole child. With a good slot,
    // the file and the effect values are judged apart: a relative or empty path loads nothing, yet
    // the cut-off is still applied. 130 must be refused and not clamped, as the table's own slot()
    // would turn it into 127.
    const std::array cases{
        Case{R"(<Sample slot="12" file="C:\s\kick.wav">)", 12, 12},
        Case{R"(<Sample slot="12" file="/s/kick.wav" colour="red" extra="1">)", 12, 12},
        Case{R"(<Sample slot=" 12 " file="/s/kick.wav">)", 12, 12},
        Case{R"(<Sample slot="12" file="kick.wav">)", -1, 12},
        Case{R"(<Sample slot="12" file="samples/kick.wav">)", -1, 12},
        Case{R"(<Sample slot="12" file="">)", -1, 12},
        Case{R"(<Sample slot="12">)", -1, 12},
        Case{R"(<Sample slot="130" file="/s/kick.wav">)", -1, -1},
        Case{R"(<Sample slot="-1" file="/s/kick.wav">)", -1, -1},
        Case{R"(<Sample file="/s/kick.wav">)", -1, -1},
        Case{R"(<Sample slot="abc" file="/s/kick.wav">)", -1, -1},
        Case{R"(<Sample slot="3.5" file="/s/kick.wav">)", -1, -1},
        Case{R"(<Sample slot="" file="/s/kick.wav">)", -1, -1},
        Case{R"(<Sample slot="99999999999999999999" file="/s/kick.wav">)", -1, -1},
        Case{R"(<Other slot="12" file="/s/kick.wav">)", -1, -1},
    };

    for (const auto& c : cases)
    {
        const juce::String child (c.child);
        // Cuts the element's name out of the text between "<" and the first space, so that the
        // closing tag fits "Sample" as well as "Other".
        const auto tag =
            child.fromFirstOccurrenceOf ("<", false, false).upToFirstOccurrenceOf (" ", false, false);
        const auto xml = "<SampleBanks>" + child + R"(<P id="flt_cut" v="500"/></)" + tag + "></SampleBanks>";

        Model m;
        const auto toLoad = m.read (xml);
        const auto expectedLoaded = c.loadedSlot < 0 ? std::vector<int>{} : std::vector<int>{c.loadedSlot};
        const auto expectedRows = c.changedRow < 0 ? std::vector<int>{} : std::vector<int>{c.changedRow};
        // The slots to load and the filled slots must be the same list: a child that is refused
        // may not leave a half-filled slot behind.
        EXPECT_EQ (toLoad, expectedLoaded) << c.child;
        EXPECT_EQ (m.filledSlots(), expectedLoaded) << c.child;
        EXPECT_EQ (m.changedSlotRows(), expectedRows) << c.child;
        if (c.changedRow >= 0)
        {
            EXPECT_EQ (m.pads.param (slotRow (c.changedRow), fltCut), 500.0f) << c.child;
        }
    }
}

// One row takes a mixture of good and bad entries. An entry that is refused must not stop those
// after it, which is why usable values follow the unknown and the unreadable one.
TEST (SampleBanksState, ReadsParametersLeniently)
{
    Model m;
    m.read (R"(<SampleBanks><Sample slot="3" file="/a.wav">)"
            R"(<P id="volume" v="-20"/>)"   // a voice parameter: never read
            R"(<P id="no_such" v="1"/>)"    // unknown
            R"(<P id="flt_res" v="loud"/>)" // unreadable: the default
            R"(<P id="flt_cut" v="5"/>)"    // clamped to 20 Hz
            R"(<P id="flt_type" v="2.6"/>)" // a choice: rounded
            R"(<P id="eq_on"/>)"            // absent: the default
            R"(<X id="eq_lg" v="4"/>)"      // any element names a parameter
            R"(</Sample></SampleBanks>)");

    EXPECT_EQ (m.pads.param (slotRow (3), volume), 0.0f);
    EXPECT_EQ (m.pads.param (slotRow (3), paramIndexForId ("flt_res")), 0.1f);
    EXPECT_EQ (m.pads.param (slotRow (3), fltCut), 20.0f);
    EXPECT_EQ (m.pads.param (slotRow (3), paramIndexForId ("flt_type")), 3.0f);
    EXPECT_EQ (m.pads.param (slotRow (3), paramIndexForId ("eq_on")), 0.0f);
    EXPECT_EQ (m.pads.param (slotRow (3), eqLowGain), 4.0f);
}

TEST (SampleBanksState, ReadsEffectOrders)
{
    struct Case
    {
        const char* fx;
        std::uint64_t word;
    };
    // The word has four bits per place, with the first place in the lowest digit. So
    // 9,8,7,6,5,4,3,2,1,0 becomes 0x0123456789, and the untouched order 0 to 9 is 0x9876543210. An
    // order that is not a full permutation of 0 to 9 is refused as a whole and leaves that
    // default.
    constexpr std::array cases{
        Case{"9,8,7,6,5,4,3,2,1,0", 0x0123456789ull},   Case{"9, 8 ,7,6,5,4,3,2,1,0", 0x0123456789ull},
        Case{"9,8,7,6,5,4,3,2,1", 0x9876543210ull},     // nine pieces
        Case{"9,8,7,6,5,4,3,2,1,0,0", 0x9876543210ull}, // eleven
        Case{"9,9,7,6,5,4,3,2,1,0", 0x9876543210ull},   // a repeat
        Case{"9,8,7,6,5,4,3,2,1,x", 0x9876543210ull},   // unreadable
        Case{"10,8,7,6,5,4,3,2,1,0", 0x9876543210ull},  Case{"", 0x9876543210ull},
    };
    for (const auto& c : cases)
    {
        Model m;
        m.read (juce::String (R"(<SampleBanks><Sample slot="6" file="/a.wav" fx=")") + c.fx +
                R"("/></SampleBanks>)");
        EXPECT_EQ (m.pads.row (slotRow (6)).chainOrder.load(), c.word) << c.fx;
    }
}

TEST (SampleBanksState, LaterChildrenNamingAFilledSlotLoadNothing)
{
    Model m;
    const auto toLoad =
        m.read (R"(<SampleBanks>)"
                R"(<Sample slot="5" file="/first.wav" name="First"><P id="flt_cut" v="300"/></Sample>)"
                R"(<Sample slot="5" file="/second.wav" name="Second"><P id="flt_cut" v="400"/></Sample>)"
                R"(</SampleBanks>)");
    // The slot is listed once although two children name it, so its file is not loaded twice.
    EXPECT_EQ (toLoad, std::vector<int>{5});
    // File and name stay with the first child, while the cut-off of 300 is overwritten by the
    // second child's 400.
    EXPECT_EQ (m.banks.slot (5).filePath, "/first.wav");
    EXPECT_EQ (m.banks.slot (5).name, "First");
    EXPECT_EQ (m.pads.param (slotRow (5), fltCut), 400.0f); // its effect values still apply
}

TEST (SampleBanksState, ReadsNames)
{
    struct Case
    {
        const char* name;
        const char* expected;
        bool custom;
    };
    // Blanks are trimmed before the name is judged, so one made of blanks falls back to the file's
    // name and does not count as the user's. The last case has 36 characters and is cut to 32: the
    // 26 letters and the digits 0 to 5.
    constexpr std::array cases{
        Case{"  Amen  ", "Amen", true},
        Case{"   ", "kick", false},
        Case{"", "kick", false},
        Case{"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345", true},
    };
    for (const auto& c : cases)
    {
        Model m;
        m.read (juce::String (R"(<SampleBanks><Sample slot="1" file="/s/kick.wav" name=")") + c.name +
                R"("/></SampleBanks>)");
        EXPECT_EQ (m.banks.slot (1).name, c.expected) << c.name;
        EXPECT_EQ (m.banks.slot (1).customName, c.custom) << c.name;
    }
}

// Slot 17 holds a file, every other slot is empty.
TEST (SampleBanksState, ReadsTheCurrentSlotAndBank)
{
    struct Case
    {
        const char* attributes;
        int current, bank;
    };
    // The current slot must be a filled one: 4 is a valid number but its slot is empty, so the
    // result is -1. An outside bank takes the nearest end, 9 becoming 7 and -3 becoming 0, while
    // an unreadable one gives 0.
    constexpr std::array cases{
        Case{R"(current="17" bank="3")", 17, 3},  Case{"", -1, 0},
        Case{R"(current="4" bank="9")", -1, 7},   Case{R"(current="500" bank="-3")", -1, 0},
        Case{R"(current="x" bank="two")", -1, 0}, Case{R"(current="-7" bank="7")", -1, 7},
    };
    for (const auto& c : cases)
    {
        Model m;
        m.read (juce::String ("<SampleBanks ") + c.attributes +
                R"(><Sample slot="17" file="/s/a.wav"/></SampleBanks>)");
        EXPECT_EQ (m.banks.getCurrentSlot(), c.current) << c.attributes;
        EXPECT_EQ (m.banks.getCurrentBank(), c.bank) << c.attributes;
    }
}

TEST (SampleBanksState, AnAbsentElementEmptiesPoolAndRows)
{
    Model m;
    // The model is filled first, so the checks show that reading removes old content and does not
    // merely add to it.
    fillPool (m);
    // A default-constructed tree stands for the absent element; there is nothing to load, yet pool
    // and rows are still reset.
    EXPECT_TRUE (m.banks.readState ({}, m.pads).empty());
    EXPECT_TRUE (m.filledSlots().empty());
    EXPECT_TRUE (m.changedSlotRows().empty());
    EXPECT_EQ (m.banks.getCurrentSlot(), -1);
}

// Saved paths come from Windows or from Linux; the platform layer judges both on every system.
TEST (SampleBanksState, AbsolutePathsOfBothSystems)
{
    struct Case
    {
        const char* path;
        bool absolute;
    };
    // A leading slash or backslash is enough, and so is a drive letter with colon and separator. A
    // single letter such as C is a relative name, and an empty path is never absolute.
    constexpr std::array cases{
        Case{"C:\\Samples\\kick.wav", true},
        Case{"d:/loops/a.wav", true},
        Case{"\\\\server\\share\\a.wav", true},
        Case{"\\Samples\\a.wav", true},
        Case{"/home/me/a.wav", true},
        Case{"kick.wav", false},
        Case{"Samples\\kick.wav", false},
        Case{"loops/a.wav", false},
        Case{"", false},
        Case{"C", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (platform::isAbsolutePath (c.path), c.absolute) << c.path;

        Model m;
        auto tree = juce::ValueTree ("SampleBanks");
        // The tree is built directly, so the path reaches the reader without passing through XML
        // text.
        tree.appendChild (juce::ValueTree ("Sample", {{"slot", 2}, {"file", juce::String (c.path)}}),
                          nullptr);
        // The reader must agree with the platform check: one slot to load for an absolute path,
        // none for a relative one.
        EXPECT_EQ (m.banks.readState (tree, m.pads).size(), c.absolute ? 1u : 0u) << c.path;
    }
}

// Every slot the reader fills, and every slot row it changes, must be named by a "Sample"
// child of the input whose "slot" is plain digits for 0 … 127 — read here straight from the
// parsed XML, without the reader's code.
std::set<int> slotsNamedIn (const juce::XmlElement* xml)
{
    std::set<int> named;
    // Text that could not be parsed names no slot at all, so the caller then expects an empty
    // model.
    if (xml == nullptr)
        return named;
    for (const auto* child : xml->getChildWithTagNameIterator ("Sample"))
    {
        auto text = child->getStringAttribute ("slot").trim();
        // One leading plus sign is accepted, so "+12" names slot 12; a minus sign stays in the
        // text and fails the digit check below.
        if (text.startsWithChar ('+'))
            text = text.substring (1);
        // At most nine digits are let through, so the largest number, 999999999, still fits an int
        // and getIntValue cannot overflow. The range is tested after that.
        if (text.isNotEmpty() && text.length() < 10 && text.containsOnly ("0123456789") &&
            text.getIntValue() <= 127)
            named.insert (text.getIntValue());
    }
    return named;
}

TEST (SampleBanksState, BrokenXmlNeverLandsInAnUnnamedSlot)
{
    Model source;
    fillPool (source);
    // Slot 0 now carries a name of the user's, so its child gets a name attribute too and there is
    // more text to damage.
    source.banks.setSlot (0, {nullptr, "C:\\Samples\\Kick 01.wav", "K", true, LoadState::fileMissing, {}});
    // Replaces the name with & and <, so the base text no longer holds escapes for it.
    source.banks.slot (17).name = "Amen";
    const auto base = source.write().toStdString();

    // A failed ASSERT leaves only this lambda, which ends the check of one text; the message
    // carries that text so the case can be repeated.
    const auto check = [] (const std::string& text)
    {
        Model m;
        const auto xml = juce::parseXML (juce::String (text));
        // Damaged text may not parse at all; it is then read as an absent element and not skipped,
        // so the empty outcome is checked as well.
        m.banks.readState (xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree(), m.pads);

        const auto named = slotsNamedIn (xml.get());
        // The check runs one way only. A named slot may well stay empty, for instance when the
        // damage made its path relative, but a filled slot must have been named.
        for (const int s : m.filledSlots())
            ASSERT_TRUE (named.count (s) == 1) << "slot " << s << " filled from\n" << text;
        // Rows are checked separately, because a child without a usable file can still change its
        // effect values.
        for (const int s : m.changedSlotRows())
            ASSERT_TRUE (named.count (s) == 1) << "row of slot " << s << " changed from\n" << text;
    };

    test::forEachBrokenText (base, R"("<>/09-x )", check);
}

} // namespace
} // namespace tsr
