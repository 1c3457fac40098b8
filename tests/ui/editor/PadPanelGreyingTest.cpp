// The PAD page greys the voice parameters that have no effect on the selected pad: TIME and
// SYNC decide SPEED, SRC BPM and GRAIN; the MIDI MODE keeps the key range alive without KEYS.
#include "PanelFixture.h"
#include "engine/model/PadParamRules.h"
#include "ui/panels/PadPanel.h"

#include <array>

namespace
{
struct Greying : tsr::test::PanelFixture<tsr::ui::PadPanel>
{
    int id (const char* name) const { return tsr::paramIndexForId (name); }
    // Shows the state the last refresh() left, so a test has to refresh the panel after it sets a
    // parameter.
    bool enabled (const char* name) { return panel.controlFor (id (name))->isEnabled(); }
};

TEST_F (Greying, TimeAndSyncDecideSpeedSrcBpmAndGrain)
{
    struct Case
    {
        float time; // 0 RESAMPLE, 1 STRETCH
        float sync;
        bool speed, srcBpm, grain;
    };
    // SPEED needs STRETCH with SYNC off, SRC BPM needs SYNC in either mode, and GRAIN needs
    // STRETCH whatever SYNC says. At 1/1, for example, SPEED is grey and the other two are live.
    constexpr std::array<Case, 4> cases{{{0, 0, false, false, false},
                                         {1, 0, true, false, true},
                                         {1, 1, false, true, true},
                                         {0, 1, false, true, false}}};
    // A pad other than 0, so the test also fails if the panel looks at a fixed pad instead of the
    // selected one.
    services.selected = 5;
    for (const auto& c : cases)
    {
        processor.padTable.setParam (5, id ("timemode"), c.time);
        processor.padTable.setParam (5, id ("sync"), c.sync);
        panel.refresh();
        EXPECT_EQ (enabled ("speed"), c.speed) << c.time << "/" << c.sync;
        EXPECT_EQ (enabled ("srcbpm"), c.srcBpm) << c.time << "/" << c.sync;
        EXPECT_EQ (enabled ("grain"), c.grain) << c.time << "/" << c.sync;
        EXPECT_TRUE (enabled ("tune"));
    }
}

TEST_F (Greying, MidiModeKeepsTheKeyRangeWithoutKeys)
{
    struct Case
    {
        tsr::MidiMapping::PlayMode mode;
        float keys;
        bool keyRange;
    };
    using Mode = tsr::MidiMapping::PlayMode;
    // The key range is live if KEYS is on or the mode is not pads, so only the first row greys it.
    constexpr std::array<Case, 4> cases{{{Mode::pads, 0, false}, {Mode::keys, 0, true}, {Mode::split, 0, true},
                                         {Mode::pads, 1, true}}};
    for (const auto& c : cases)
    {
        processor.midiMapping.playMode.store ((int)c.mode);
        processor.padTable.setParam (0, id ("chromatic"), c.keys);
        panel.refresh();
        for (const auto* name : {"rootnote", "keylow", "keyhigh", "keytrack"})
            EXPECT_EQ (enabled (name), c.keyRange) << name << " mode " << (int)c.mode << " keys " << c.keys;
        // The KEYS switch itself stays live, or it could not be turned on in the pads mode.
        EXPECT_TRUE (enabled ("chromatic"));
    }
}

TEST_F (Greying, UnchangedStateTouchesNoControl)
{
    processor.padTable.setParam (0, id ("timemode"), 0.0f);
    panel.refresh();
    auto& speed = *panel.controlFor (id ("speed"));
    // Attached after the first refresh, so only repaints caused by the second one, which finds
    // nothing changed, are counted.
    auto& counter = tsr::test::RepaintCounter::attach (speed);
    panel.refresh();
    EXPECT_EQ (counter.count(), 0);
}

} // namespace
