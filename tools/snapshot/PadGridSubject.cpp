/*
 * Shows the pad grid on its own, without an editor, in three prepared situations. GridOnProcessor
 * ties together a processor, the services that answer the grid's questions and the grid itself.
 * Each factory fills the pads or slots, sets the answers in Services and then drives the grid
 * directly for lit keys and the drop target. No audio runs, so load states and levels are written
 * by hand.
 */
#include "PadGridSubject.h"
#include "QuietServices.h"

#include "processor/TSRProcessor.h"
#include "ui/panels/PadGrid.h"

#include <cmath>
#include <map>

namespace tsr::snapshot
{
namespace
{
// The envelope is scaled to the length, so any tone ends at exp(-3), about 0.05 of its start.
// `cycle` is the number of frames per radian: 9 repeats every 57 frames or so, and a larger value
// gives a lower, wider wave.
SampleAsset::Ptr tone (int frames, const juce::String& name, float cycle)
{
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, std::exp (-3.0f * (float)i / (float)frames) * std::sin ((float)i / cycle));
    SampleAsset::Ptr asset = new SampleAsset (buffer, 44100.0, name, juce::File());
    asset->analyse();
    return asset;
}

/** What the grid asks of an editor, answered from a few fixed settings. */
struct Services : QuietServices
{
    // Pad 5 is selected unless a factory chooses another.
    explicit Services (TSRProcessor& p) : QuietServices (p) { selected = 5; }
    // Looking up a pad that has no entry adds an empty text to the map and returns it, so only the
    // exceptions need to be filled in.
    juce::String padBadge (int pad) override { return badges[pad]; }
    juce::String instrumentKeyLabel (int key) override { return keyLabels[key]; }
    bool sampleBankMode() override { return sampleView; }

    bool sampleView = false;
    std::map<int, juce::String> badges, keyLabels;
};

/** A processor, the services on it and a grid, kept together for one picture. */
struct GridOnProcessor : juce::Component
{
    GridOnProcessor() { addAndMakeVisible (grid); }
    void resized() override { grid.setBounds (getLocalBounds()); }

    void loadPad (int pad, const juce::String& name, float cycle = 9.0f)
    {
        // The sample goes in first; the state is then marked loaded under the table's lock, since
        // no loader does it here.
        processor.padTable.setPadSample (pad, tone (22050, name, cycle), 0, 0);
        const juce::ScopedLock lock (processor.padTable.getLock());
        processor.padTable.pad (pad).state = LoadState::loaded;
    }

    void fillSlot (int slot, const juce::String& name, int state, int frames = 22050)
    {
        SampleSlot s;
        s.name = name;
        s.filePath = "/samples/" + name + ".wav";
        s.state = state;
        // Only a loaded slot gets audio; in other states the asset stays null. The slot number
        // alters the wave, so neighbours look different: slot 0 uses 4, slot 8 uses 12.
        if (state == LoadState::loaded)
            s.asset = tone (frames, name, 4.0f + (float)slot);
        processor.sampleBanks.setSlot (slot, s);
    }

    // Order matters: the services take the processor and the grid takes the services, so each is
    // built after what it needs and destroyed before it.
    TSRProcessor processor;
    Services services{processor};
    ui::PadGrid grid{services};
};

std::unique_ptr<juce::Component> padFaces()
{
    auto shown = std::make_unique<GridOnProcessor>();
    // Pad 0 is left untouched for the empty face.
    auto& p = shown->processor;
    // Bottom row: empty, loading, loaded, missing. Second: error, selected, pressed, lit.
    // Third: flagged, HIT NEXT, PICK, drop target. Top: own colour lit, long name, two loaded.
    p.padLoader.beginPadLoad (1);
    shown->loadPad (2, "Kick 808");
    for (const auto& [pad, state] :
         {std::pair{3, LoadState::fileMissing}, std::pair{4, LoadState::loadFailed}})
    {
        const juce::ScopedLock lock (p.padTable.getLock());
        p.padTable.pad (pad).filePath = "/samples/gone.wav";
        p.padTable.pad (pad).state = state;
    }
    // Pad 9 is left out: it has no sample and shows its badge on an empty pad.
    for (const int pad : {5, 6, 7, 8, 10, 11, 12, 14, 15})
        shown->loadPad (pad, "Snare " + juce::String (pad), 5.0f + (float)pad);
    shown->loadPad (13, "Very long sample name that wraps");
    shown->grid.setKeyLit (6, true);
    // Peaks are stored straight into the rows, as no voice plays to produce them.
    p.padTable.row (7).peak.store (0.6f);
    p.padTable.row (12).peak.store (0.4f);
    {
        const juce::ScopedLock lock (p.padTable.getLock());
        p.padTable.pad (12).colour = 0xff40d0a0;
    }
    // Parameters are found by id, so a reordered table does no harm. An id that is not in the
    // table sets nothing and gives no error.
    for (const auto& [name, value] : {std::pair{"voicemode", 1.0f}, std::pair{"choke", 2.0f},
                                     std::pair{"loopmode", 1.0f}, std::pair{"reverse", 1.0f}})
        for (int i = 0; i < numPadParams; ++i)
            if (juce::String (padParamTable[(size_t)i].id) == name)
                p.padTable.setParam (8, i, value);
    shown->services.badges[9] = "HIT NEXT";
    shown->services.badges[10] = "PICK";
    // Comes after all pad states and badges are set; the drop target is then given to the grid
    // itself.
    shown->grid.refresh();
    shown->grid.setDropHoverPad (11);
    return shown;
}

std::unique_ptr<juce::Component> sampleSlots()
{
    auto shown = std::make_unique<GridOnProcessor>();
    shown->services.sampleView = true;
    shown->fillSlot (0, "Kick 808", LoadState::loaded);
    // At 44.1 kHz, 900 frames last about 20 ms, and the 88200 of the next slot last two seconds.
    shown->fillSlot (1, "Short hat", LoadState::loaded, 900);
    shown->fillSlot (2, "Loop 120", LoadState::loaded, 88200);
    shown->fillSlot (3, "Pending", LoadState::loading);
    shown->fillSlot (4, "Gone", LoadState::fileMissing);
    shown->fillSlot (5, "Broken", LoadState::loadFailed);
    shown->fillSlot (8, "Chain", LoadState::loaded);
    // Slots keep their parameters in the same table as the pads, from row firstSlotRow on, so slot
    // 8 is addressed with that offset.
    shown->processor.padTable.setParam (PadTable::firstSlotRow + 8, 31, 1.0f);
    shown->processor.sampleBanks.setCurrentSlot (2);
    shown->grid.refresh();
    return shown;
}

std::unique_ptr<juce::Component> instrumentKeys()
{
    auto shown = std::make_unique<GridOnProcessor>();
    shown->loadPad (0, "Piano C");
    for (int key = 0; key < 16; ++key)
    {
        static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        const int note = 60 + key;
        // Note 60 is printed as C5, because the octave is the plain quotient by 12. Key 4 is note
        // 64 and reads "E5 +25 ct"; key 15 is note 75 and reads "D#6".
        shown->services.keyLabels[key] = juce::String (names[note % 12]) + juce::String (note / 12) +
                                         (key == 4   ? " +25 ct"
                                          : key == 9 ? " -10 ct"
                                                     : "");
    }
    // Pad 0 is the only pad loaded here, so it replaces the default selection.
    shown->services.selected = 0;
    shown->grid.setKeyLit (4, true);
    return shown;
}
} // namespace

std::vector<SnapshotSubject> padGridGallery()
{
    return {{"pads", 484, 484, padFaces},
            {"pads-slots", 484, 484, sampleSlots},
            {"pads-instrument", 484, 484, instrumentKeys}};
}

} // namespace tsr::snapshot
