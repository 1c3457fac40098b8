/*
 * Checks how a SliceStore is written to XML and read back. filledStore builds one populated store,
 * saved turns a store into text and loaded turns text into a fresh store, and the tests chain
 * these. The first two tests compare the written form and the restored values with what
 * filledStore put in. Tables of hand-written elements then fix the defaults and limits used when
 * reading, and the last test sends damaged copies of the saved text through loadSlices and checks
 * rules instead of exact values.
 */
#include "engine/model/SliceStore.h"

#include "support/BrokenXml.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>
#include <string>

namespace tsr
{
namespace
{
juce::String saved (const SliceStore& store)
{
    return store.saveSlices().toXmlString();
}

// The store holds a lock, so it stays where it was made; helpers hand out owners.
std::unique_ptr<SliceStore> loaded (const juce::String& xml)
{
    auto store = std::make_unique<SliceStore>();
    // Text that does not parse gives an invalid tree, which loadSlices treats like an absent
    // element.
    store->loadSlices (juce::ValueTree::fromXml (xml));
    return store;
}

// Three samples with slices (one saved as a Windows path, one as a Linux path, one made in
// memory), two tunes and two tempo factors.
std::unique_ptr<SliceStore> filledStore()
{
    auto owner = std::make_unique<SliceStore>();
    auto& store = *owner;
    // Indexing creates the entry. All writes through this reference come before the next key is
    // added, so nothing relies on it outliving an insertion.
    auto& loop = store["C:\\Samples\\Break.wav"];
    loop.start = 100;
    loop.end = 90000;
    loop.markers = {1000, 22050, 44100};
    // Set only to show that proposals stay out of the XML and are empty after loading.
    loop.proposedMarkers = {5, 6};
    loop.bpm = 93.333333333333;
    loop.grid = 4;
    loop.sens = 0.37f;
    loop.mode = SliceSet::transientMode;
    // Both flags are the opposite of what a missing attribute reads as, so a flag lost on the way
    // would show.
    loop.snapGrid = true;
    loop.snapZero = false;

    // The key contains &, < and >, which have to be escaped in an XML attribute and come back
    // unchanged.
    store["/home/me/vox & <keys>.flac"].mode = SliceSet::gridMode;
    // Naming the key is enough to create a set with default values; it must still be written.
    store["unsaved:Take 3"];

    store.setTune ("C:\\Samples\\Break.wav", -3.0f, 12.5f);
    // Zero semitones with a small cents value is still a tune and must be kept; only a tune with
    // both parts at zero leaves no entry.
    store.setTune ("unsaved:Take 3", 0.0f, -0.1f);
    store.setBpmFactor ("/home/me/vox & <keys>.flac", 0.5f);
    store.setBpmFactor ("unsaved:Take 3", 1.0625f);
    return owner;
}

TEST (SlicesState, WritesSetsTunesAndFactorsInKeyOrder)
{
    const auto xml = juce::parseXML (saved (*filledStore()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Slices");

    // Sets, then tunes, then factors, each in the byte order of their keys.
    std::vector<std::string> order;
    for (const auto* child : xml->getChildIterator())
        order.push_back ((child->getTagName() + " " + child->getStringAttribute ("key")).toStdString());
    // The slash (47) sorts before C (67) and u (117), so the Linux path leads although it was
    // added second.
    EXPECT_EQ (order, (std::vector<std::string>{
                          "Set /home/me/vox & <keys>.flac", "Set C:\\Samples\\Break.wav",
                          "Set unsaved:Take 3", "Tune C:\\Samples\\Break.wav", "Tune unsaved:Take 3",
                          "BpmFactor /home/me/vox & <keys>.flac", "BpmFactor unsaved:Take 3"}));

    // The child indexes below rely on the order just checked: 1 and 2 are sets, 3 is the first
    // tune and 6 the last factor.
    const auto* loop = xml->getChildElement (1);
    EXPECT_EQ (loop->getStringAttribute ("markers"), "1000,22050,44100");
    EXPECT_EQ (loop->getIntAttribute ("start"), 100);
    EXPECT_EQ (loop->getIntAttribute ("end"), 90000);
    EXPECT_NEAR (loop->getDoubleAttribute ("bpm"), 93.333333333333, 1e-9);
    EXPECT_EQ (loop->getIntAttribute ("grid"), 4);
    // The field is a float, so its nearest value to 0.37 can be off by about 1.5e-8; the tolerance
    // is wider than the one for the double bpm.
    EXPECT_NEAR (loop->getDoubleAttribute ("sens"), 0.37, 1e-6);
    EXPECT_EQ (loop->getIntAttribute ("mode"), 1);
    EXPECT_TRUE (loop->getBoolAttribute ("snapGrid"));
    EXPECT_FALSE (loop->getBoolAttribute ("snapZero"));
    EXPECT_FALSE (loop->hasAttribute ("proposedMarkers"));

    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("markers"), "");
    // A missing attribute would also read as empty text, so this line proves that an empty list is
    // written out.
    EXPECT_TRUE (xml->getChildElement (2)->hasAttribute ("markers"));
    EXPECT_NEAR (xml->getChildElement (3)->getDoubleAttribute ("ct"), 12.5, 1e-9);
    EXPECT_NEAR (xml->getChildElement (6)->getDoubleAttribute ("f"), 1.0625, 1e-9);
}

TEST (SlicesState, WriteReadWriteGivesTheSameXml)
{
    const auto original = filledStore();
    const auto first = saved (*original);
    auto restored = loaded (first);
    EXPECT_EQ (saved (*restored), first);

    // Equal text cannot reveal a value that the first write had already altered, so these checks
    // go back to the numbers filledStore used.
    const auto* loop = restored->findSet ("C:\\Samples\\Break.wav");
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (loop->markers, (std::vector<int>{1000, 22050, 44100}));
    EXPECT_TRUE (loop->proposedMarkers.empty()); // proposals are not kept
    EXPECT_EQ (loop->sens, 0.37f);
    EXPECT_EQ (loop->grid, 4);
    EXPECT_EQ (restored->tuneFor ("unsaved:Take 3"), std::make_pair (0.0f, -0.1f));
    EXPECT_EQ (restored->bpmFactors.at ("unsaved:Take 3"), 1.0625f);
    EXPECT_EQ (restored->sets.size(), 3u);

    restored->loadSlices ({}); // an absent element empties the store
    EXPECT_TRUE (restored->sets.empty() && restored->tunes.empty() && restored->bpmFactors.empty());
}

// One "Set" element at a time: what its attributes give.
TEST (SlicesState, ReadsSetsLeniently)
{
    // The attributes text is pasted into the element as it stands; the other fields are the values
    // expected after loading.
    struct Case
    {
        const char* attributes;
        int start, end;
        std::vector<int> markers;
        double bpm;
        int grid;
        float sens;
        int mode;
        bool snapGrid, snapZero;
    };
    // The first row shows the defaults: no markers, bpm 0, grid 2, sens 0.5, mode 2, snapGrid off
    // and snapZero on. Later rows change a few attributes and expect the rest to keep these
    // values. Unknown attributes such as colour are ignored.
    const std::array cases{
        Case{"", 0, 0, {}, 0.0, 2, 0.5f, 2, false, true},
        Case{R"(mode="7" grid="-3" sens="2")", 0, 0, {}, 0.0, 0, 1.0f, 2, false, true},
        Case{R"(markers="300,,100,abc")", 0, 0, {0, 100, 300}, 0.0, 2, 0.5f, 2, false, true},
        Case{R"(markers=" 7 ,5,99999999999,-4")",
             0,
             0,
             {-4, 5, 7, std::numeric_limits<int>::max()},
             0.0,
             2,
             0.5f,
             2,
             false,
             true},
        Case{R"(start="-5" end="-9")", 0, 0, {}, 0.0, 2, 0.5f, 2, false, true},
        Case{R"(start="x" end="1.5" bpm="fast" grid="2.5" sens="nan" mode="one")",
             0,
             0,
             {},
             0.0,
             2,
             0.5f,
             2,
             false,
             true},
        Case{R"(start="10" end="20" bpm="-3" grid="6" sens="-1" mode="-2")",
             10,
             20,
             {},
             -3.0,
             6,
             0.0f,
             0,
             false,
             true},
        Case{R"(snapGrid="1" snapZero="0")", 0, 0, {}, 0.0, 2, 0.5f, 2, true, false},
        Case{R"(snapGrid="true" snapZero="false")", 0, 0, {}, 0.0, 2, 0.5f, 2, true, false},
        Case{R"(snapGrid="yes" snapZero="maybe")", 0, 0, {}, 0.0, 2, 0.5f, 2, false, true},
        Case{R"(bpm=" 128.5 " colour="red")", 0, 0, {}, 128.5, 2, 0.5f, 2, false, true},
    };
    for (const auto& c : cases)
    {
        const auto store = loaded (juce::String (R"(<Slices><Set key="k" )") + c.attributes + "/></Slices>");
        // Stops the test here if the entry is missing, because the lookup below needs it.
        ASSERT_EQ (store->sets.size(), 1u) << c.attributes;
        const auto& set = store->sets.at ("k");
        // Negative positions become 0, and a fraction is not cut to a whole number: an end of 1.5
        // gives 0, not 1.
        EXPECT_EQ (set.start, c.start) << c.attributes;
        EXPECT_EQ (set.end, c.end) << c.attributes;
        // Markers come back sorted and may be negative. The list 300,,100,abc yields a single 0
        // beside 100 and 300, and 99999999999 is held at the largest int.
        EXPECT_EQ (set.markers, c.markers) << c.attributes;
        // The tempo has no lower limit at zero: -3 stays -3, while unreadable text gives 0.
        EXPECT_EQ (set.bpm, c.bpm) << c.attributes;
        EXPECT_EQ (set.grid, c.grid) << c.attributes;
        EXPECT_EQ (set.sens, c.sens) << c.attributes;
        // Numbers outside the range move to the nearest limit (7 to 2, -2 to 0), but text that is
        // no number gives the default 2.
        EXPECT_EQ (set.mode, c.mode) << c.attributes;
        // Only 1, true, 0 and false are tried as valid words; yes and maybe leave each flag at its
        // own default.
        EXPECT_EQ (set.snapGrid, c.snapGrid) << c.attributes;
        EXPECT_EQ (set.snapZero, c.snapZero) << c.attributes;
    }
}

TEST (SlicesState, ReadsTunesAndFactorsClamped)
{
    const auto store = loaded (R"(<Slices>)"
                               R"(<Tune key="a" st="30" ct="-150"/>)"
                               R"(<Tune key="b" st="x" ct="5"/>)"
                               R"(<Tune key="c"/>)"
                               R"(<BpmFactor key="d" f="20"/>)"
                               R"(<BpmFactor key="e" f="0.01"/>)"
                               R"(<BpmFactor key="f" f="abc"/>)"
                               R"(<BpmFactor key="g"/>)"
                               R"(<BpmFactor key="h" f="1.00001"/>)"
                               R"(<Mystery key="i" f="2"/>)"
                               R"(</Slices>)");

    EXPECT_EQ (store->tuneFor ("a"), std::make_pair (24.0f, -100.0f));
    // One unreadable part counts as 0 and does not discard the other.
    EXPECT_EQ (store->tuneFor ("b"), std::make_pair (0.0f, 5.0f));
    EXPECT_EQ (store->tunes.count ("c"), 0u);
    EXPECT_EQ (store->bpmFactors.at ("d"), 8.0f);
    EXPECT_EQ (store->bpmFactors.at ("e"), 0.125f);
    // Only d and e remain. Unreadable and missing factors leave no entry, 1.00001 is close enough
    // to 1 to be dropped, and the unknown element is ignored although it has an f.
    EXPECT_EQ (store->bpmFactors.size(), 2u);
    EXPECT_TRUE (store->sets.empty());
}

TEST (SlicesState, LaterEntriesReplaceEarlierOnes)
{
    const auto store = loaded (R"(<Slices>)"
                               R"(<Set key="k" markers="1000"/><Set key="k" markers="2000"/>)"
                               R"(<Tune key="t" st="2"/><Tune key="t" st="0"/>)"
                               R"(<BpmFactor key="f" f="2"/><BpmFactor key="f" f="0.5"/>)"
                               R"(<Set markers="5"/>)"
                               R"(</Slices>)");
    // The second set replaces the first as a whole; the marker lists are not merged.
    EXPECT_EQ (store->sets.at ("k").markers, std::vector<int>{2000});
    // A later zero tune removes the entry that the earlier one made.
    EXPECT_EQ (store->tunes.count ("t"), 0u);
    EXPECT_EQ (store->bpmFactors.at ("f"), 0.5f);
    EXPECT_EQ (store->sets.at ("").markers, std::vector<int>{5}); // an absent key is the empty text
}

// Whatever the damage, the store holds nothing under a key that no element of that type in
// the parsed input carries, and every marker list is ascending.
TEST (SlicesState, BrokenXmlNeverLandsUnderAnotherKey)
{
    const auto base = saved (*filledStore()).toStdString();

    const auto check = [] (const std::string& text)
    {
        const auto xml = juce::parseXML (juce::String (text));
        SliceStore store;
        // Unparsable text loads as an invalid tree. The key sets below then stay empty, so any
        // entry left in the store fails the check.
        store.loadSlices (xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree());

        // One set of keys per element type: 0 for Set, 1 for Tune, 2 for BpmFactor, told apart by
        // the first letter of the tag. A missing key is recorded as empty text, just as the store
        // reads it.
        std::set<std::string> keys[3];
        if (xml != nullptr)
            for (const auto* child : xml->getChildIterator())
                for (const auto* tag : {"Set", "Tune", "BpmFactor"})
                    if (child->hasTagName (tag))
                        keys[tag[0] == 'S' ? 0 : (tag[0] == 'T' ? 1 : 2)].insert (
                            child->getStringAttribute ("key").toStdString());

        for (const auto& [key, set] : store.sets)
        {
            ASSERT_EQ (keys[0].count (key.toStdString()), 1u) << key << " from\n" << text;
            ASSERT_TRUE (std::is_sorted (set.markers.begin(), set.markers.end())) << text;
            ASSERT_TRUE (set.grid >= 0 && set.grid <= 6 && set.mode >= 0 && set.mode <= 2) << text;
            // A sens that is not a number fails here too, since both comparisons are false for it.
            ASSERT_TRUE (set.sens >= 0.0f && set.sens <= 1.0f && set.start >= 0 && set.end >= 0) << text;
        }
        for (const auto& entry : store.tunes)
            ASSERT_EQ (keys[1].count (entry.first.toStdString()), 1u) << entry.first << " from\n" << text;
        for (const auto& entry : store.bpmFactors)
            ASSERT_EQ (keys[2].count (entry.first.toStdString()), 1u) << entry.first << " from\n" << text;
    };

    // The closing bracket ends the raw literal; the characters passed are the quote, angle
    // brackets, slash, 0, 9, minus, comma and a space.
    test::forEachBrokenText (base, R"("<>/09-, )", check);
}

} // namespace
} // namespace tsr
