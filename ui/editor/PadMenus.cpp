/*
 * Builds the right-click menus of pads, instrument keys and sample slots from a snapshot of facts,
 * and holds the small naming and tuning helpers that go with them. The builders change nothing:
 * they return a menu whose item ids tell the caller what was picked. Runs of related items use a
 * base id plus an index, so the order of a table or loop here is part of the meaning of an id.
 * Ticks and enabled states are fixed when the menu is built.
 */
#include "PadMenus.h"

#include "engine/model/LoadState.h"
#include "engine/model/PadParamTable.h"
#include "engine/model/PadTable.h"
#include "engine/model/SampleBankTable.h"
#include "engine/sample/SampleAsset.h"
#include "platform/PlatformPaths.h"

#include <cmath>

namespace tsr::ui
{

// A colour's place in this list is its offset from the namedColour id, so reordering changes what
// an id selects. The values are opaque ARGB and none is 0, which stands for following PAD LIGHT.
const std::array<NamedColour, 9> padMenuColours{{{"Orange (classic)", 0xFFFF9526u},
                                                 {"Blue", 0xFF6C88FFu},
                                                 {"Red", 0xFFFF3B30u},
                                                 {"Green", 0xFF35D06Au},
                                                 {"Yellow", 0xFFFFD43Bu},
                                                 {"Cyan", 0xFF2FD4E6u},
                                                 {"Purple", 0xFFA66BFFu},
                                                 {"Pink", 0xFFFF5FA8u},
                                                 {"White", 0xFFF2EFE6u}}};

// The place in this list is the offset from the tempoFactor id, in both the pad and the slot menu.
const std::array<TempoFactor, 4> tempoFactors{{{"x1", 1.0f}, {"/2", 0.5f}, {"/4", 0.25f}, {"x2", 2.0f}}};

namespace
{
constexpr float tickTolerance = 0.0001f;

/** One item per choice of a choice parameter, as its table names them, the current one ticked. */
juce::PopupMenu choiceMenu (int firstId, int paramIndex, int current)
{
    juce::PopupMenu menu;
    // The ids follow the order of the '|' separated names: the item at index i gets firstId + i
    // and stands for value i. A current value outside the list ticks nothing.
    const auto names = juce::StringArray::fromTokens (padParamTable[(size_t)paramIndex].choices, "|", "");
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (firstId + i, names[i], true, current == i);
    return menu;
}

/** The four tempo items, their text followed by the tempo each gives when one is known. */
void addTempoItems (juce::PopupMenu& menu, int firstId, double bpm, float current, bool enabled)
{
    for (size_t i = 0; i < tempoFactors.size(); ++i)
    {
        const auto& f = tempoFactors[i];
        juce::String text (f.name);
        // At 174 BPM the items read 174.00, 87.00, 43.50 and 348.00. With no known tempo only the
        // factor's name is shown.
        if (bpm > 1.0)
            text << "   (" << bpmText (bpm * f.factor) << " BPM)";
        menu.addItem (firstId + (int)i, text, enabled, std::abs (current - f.factor) < tickTolerance);
    }
}
} // namespace

juce::String bpmText (double bpm)
{
    return juce::String (bpm, 2);
}

juce::PopupMenu buildPadMenu (const PadMenuFacts& f)
{
    using namespace PadMenuIds;
    juce::PopupMenu menu;
    auto header = "PAD " + padCode (f.pad);
    if (f.displayName.isNotEmpty())
        header << "  -  " << f.displayName;
    menu.addSectionHeader (header);

    menu.addItem (load, "Load sample onto this pad...");
    menu.addItem (trim, "Trim (start / end / loop)", f.hasSample);
    menu.addItem (chop, "Chop into slices", f.hasSample);
    // The title shows the tempo with the current factor applied, the items start from the unscaled
    // one: 140 at /2 is titled 70.00 BPM, while x1 still offers 140.00.
    if (f.hasSample && f.bpm > 1.0)
    {
        juce::PopupMenu tempo;
        addTempoItems (tempo, tempoFactor, f.bpm, f.tempoFactor, true);
        menu.addSubMenu ("Sample tempo (" + bpmText (f.bpm * f.tempoFactor) + " BPM)", tempo);
    }
    if (f.state == LoadState::fileMissing)
        menu.addItem (relink, "Relink missing file...");
    menu.addItem (rename, "Rename...");

    menu.addSeparator();
    menu.addItem (copy, "Copy pad");
    menu.addItem (paste, "Paste pad", f.clipboardFull);
    // A pad whose file is missing has a state other than empty, so it can be cleared even with no
    // sample in memory.
    menu.addItem (clear, "Clear sample", f.hasSample || f.state != LoadState::empty);
    menu.addItem (resetSettings, "Reset pad settings");

    menu.addSeparator();
    menu.addSubMenu ("Voice mode", choiceMenu (voiceMode, 13, f.voiceMode));

    juce::PopupMenu chokeMenu;
    // The base id is OFF and the next eight are the groups, so the id minus choke is the group
    // number. Ids choke to choke + 8 must stay free of other items.
    chokeMenu.addItem (choke, "OFF", true, f.chokeGroup == 0);
    for (int g = 1; g <= 8; ++g)
        chokeMenu.addItem (choke + g, "Group " + juce::String (g), true, f.chokeGroup == g);
    menu.addSubMenu ("Choke group", chokeMenu);

    menu.addSubMenu ("Trigger", choiceMenu (trigger, 10, f.trigger));

    juce::PopupMenu colours;
    colours.addSectionHeader ("ALL PADS (PAD LIGHT)");
    const char* const lightNames[] = {"Blue", "Orange (classic)", "Rainbow - a colour per pad",
                                      "Custom colour..."};
    // The index is the padLight value itself, so these names must stay in the order of its values
    // 0..3.
    for (int i = 0; i < 4; ++i)
        colours.addItem (globalLight + i, lightNames[i], true, f.padLight == i);
    colours.addSeparator();
    colours.addSectionHeader ("THIS PAD (" + padCode (f.pad) + ")");
    colours.addItem (followLight, "Follow PAD LIGHT", true, f.colour == 0);
    colours.addSeparator();
    for (size_t i = 0; i < padMenuColours.size(); ++i)
    {
        juce::PopupMenu::Item item (padMenuColours[i].name);
        item.itemID = namedColour + (int)i;
        item.colour = juce::Colour (padMenuColours[i].argb);
        // Ticked on an exact ARGB match; a custom colour outside the list leaves these and "Follow
        // PAD LIGHT" unticked.
        item.isTicked = f.colour == padMenuColours[i].argb;
        colours.addItem (item);
    }
    colours.addSeparator();
    colours.addItem (customColour, "Custom colour...");
    menu.addSubMenu ("Pad colour", colours);

    // Labels count within the bank and from 1: with 16 pads to a bank, pad 20 is position 4 and
    // reads "pad 5" and "pads 5-16". The last position gets its own wording to avoid "pads 16-16".
    const int position = f.pad % PadTable::padsPerBank;
    menu.addItem (learnNote, "Learn MIDI note for pad " + juce::String (position + 1));
    menu.addItem (bulkLearn, position == 15
                                 ? juce::String ("Assign pads in bulk (MIDI): pad 16")
                                 : "Assign pads in bulk (MIDI): pads " + juce::String (position + 1) + "-16");
    menu.addItem (keys, "Play chromatically from MIDI keys (KEYS)", true, f.keysOn);

    menu.addSeparator();
    // Both rendering items need a sample and are greyed out while a job is running.
    menu.addItem (resample, "Resample to next free pad", f.hasSample && !f.jobBusy);
    menu.addItem (exportWav, "Export WAV...", f.hasSample && !f.jobBusy);
    return menu;
}

juce::PopupMenu buildKeyMenu (const KeyMenuFacts& f)
{
    using namespace KeyMenuIds;
    juce::PopupMenu menu;
    menu.addSectionHeader ("KEY " + juce::String (f.key + 1) + "  -  " + f.keyLabel + "  (" +
                           f.instrumentPadCode + ")");
    menu.addItem (semitoneUp, "+1 semitone");
    menu.addItem (semitoneDown, "-1 semitone");
    menu.addItem (centsUp, "+10 cents");
    menu.addItem (centsDown, "-10 cents");
    menu.addItem (wheel, "Tune this key with the DATA wheel");
    menu.addSeparator();
    // Greyed out while the key has no tuning of its own to undo.
    menu.addItem (resetKey, "Reset this key", std::abs (f.keyTune) > tickTolerance);
    menu.addItem (resetAll, "Reset all keys");
    menu.addSeparator();
    menu.addItem (editSound, "Edit the instrument sound (TRIM)");
    menu.addItem (leave, "Leave INSTRUMENT mode");
    return menu;
}

juce::PopupMenu buildSampleSlotMenu (const SlotMenuFacts& f)
{
    using namespace SlotMenuIds;
    juce::PopupMenu menu;
    menu.addSectionHeader ("SAMPLE " + sampleSlotName (f.slot) + "  -  " +
                           (f.state == LoadState::empty ? juce::String ("empty") : f.name));
    if (f.state == LoadState::empty)
        menu.addItem (load, "Load a file here...");
    else
    {
        // A slot can be occupied without being loaded, for example when its file is missing. These
        // items are then greyed out, while renaming, replacing and removing remain possible.
        menu.addItem (openChop, "Open in CHOP", f.loaded);
        menu.addItem (editChain, "Edit its effect chain (FX)", f.loaded);
        menu.addItem (toPad, "Put the whole sample on the selected pad (" + f.selectedPadCode + ")",
                      f.loaded);
        if (f.loaded)
        {
            juce::PopupMenu tempo;
            // Unlike the pad menu, which leaves the tempo out, this one keeps the submenu but
            // disables it when no tempo is known.
            addTempoItems (tempo, tempoFactor, f.bpm, f.tempoFactor, f.bpm > 1.0);
            menu.addSubMenu ("Detected tempo", tempo, f.bpm > 1.0);
        }
        menu.addSeparator();
        menu.addItem (rename, "Rename...");
        // Shares its id with the empty slot's load item, so the caller handles both alike.
        menu.addItem (load, "Load another file here...");
        if (f.state == LoadState::fileMissing || f.state == LoadState::loadFailed)
            menu.addItem (relink, "Relink missing file...");
        menu.addItem (remove, "Remove from the sample bank");
    }
    menu.addSeparator();
    // Present for every slot; with no undo name it reads "Undo: nothing" and is disabled.
    menu.addItem (undo,
                  "Undo: " + (f.undoName.isEmpty() ? juce::String ("nothing") : f.undoName) + "  (Ctrl+Z)",
                  f.undoName.isNotEmpty());
    return menu;
}

juce::String fileDerivedSampleName (const juce::String& path, const SampleAsset* asset)
{
    // Without a path the asset's own name is the fallback, and with no asset either the result is
    // empty.
    if (path.isEmpty())
        return asset != nullptr ? asset->name : juce::String();
    // A project saved on Windows stores backslashes, one saved here slashes: either separates.
    return platform::fileStemOf (path);
}

float steppedKeyTune (float semitones, int centsDelta)
{
    // Rounding to whole cents on each step keeps float error from building up over repeated
    // presses. From 0.1 a step of +10 gives 20 cents, 0.2 semitone; from 11.95 it gives 1205
    // cents, held at 12.
    const double cents = std::round ((double)semitones * 100.0 + centsDelta);
    return (float)juce::jlimit (-12.0, 12.0, cents / 100.0);
}

} // namespace tsr::ui
