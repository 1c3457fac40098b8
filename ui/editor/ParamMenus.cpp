/*
 * Builds the right-click menus of pad parameters and host parameters, and carries out the item id
 * that comes back. Builder and handler share nothing but those ids and the arguments, so an id
 * range changed in one must be changed in the other, and the caller has to pass both the same
 * parameter and row. Both clamp these in the same way before use. Sample-slot rows get a short
 * menu with choices and the default, while pad rows add MIDI learn, macros, knob range and bank
 * tuning, whose DATA wheel target comes from bankTuneFocus().
 */
#include "ParamMenus.h"

#include "engine/midi/HostParamIds.h"
#include "engine/model/PadParamRules.h"
#include "processor/TSRProcessor.h"

#include <cmath>

namespace tsr::ui
{
namespace
{
using Target = MidiMapping::Target;
using Kind = MidiMapping::TargetKind;

// Bank 0 gives "A" and bank 3 gives "D". The number is not checked here, so callers clamp the bank
// first.
juce::String bankLetter (int bank)
{
    return juce::String::charToString ((juce::juce_wchar)('A' + bank));
}

juce::String defaultText (int p)
{
    return "Reset to default (" + paramValueToText (p, padParamInfo (p).defaultValue) + ")";
}

// Only positive numbers need a sign added, because a negative one brings its own: 3 gives "+3 st",
// 0 gives "0 st" and -3 gives "-3 st".
juce::String signedStep (int n, const char* unit)
{
    return (n > 0 ? "+" : "") + juce::String (n) + unit;
}

// Serves pad rows and slot rows alike. A choice id is 1000 plus the number of steps above the
// parameter's minimum, so with a minimum of 0 the id 1002 writes 2. Other ids write nothing.
void setChoiceOrDefault (PadTable& pads, int p, int row, int result)
{
    if (result == 5)
        pads.setParam (row, p, padParamInfo (p).defaultValue);
    else if (result >= 1000 && result <= 1999)
        pads.setParam (row, p, padParamInfo (p).min + (float)(result - 1000));
}
} // namespace

juce::PopupMenu buildPadParamMenu (TSRProcessor& processor, int paramIndex, int row)
{
    const int p = juce::jlimit (0, numPadParams - 1, paramIndex);
    const auto& info = padParamInfo (p);
    auto& pads = processor.padTable;
    row = PadTable::clampRow (row);
    const float v = pads.param (row, p);

    juce::PopupMenu menu;
    menu.addSectionHeader (juce::String (info.name) + "  -  " + paramValueToText (p, v));
    if (info.unit == ParamUnit::choice)
    {
        const auto choices = paramChoices (info);
        // The tick compares whole steps: the stored float is rounded first, so with a minimum of 0
        // a value of 1.9 ticks entry 2.
        for (int i = 0; i < choices.size(); ++i)
            menu.addItem (1000 + i, choices[i], true, i == (int)std::lround (v - info.min));
        menu.addSeparator();
    }
    // A slot row stops here, just as the handler returns early for it, so the pad-only ids below
    // are not offered for a slot.
    if (row >= PadTable::firstSlotRow)
    {
        menu.addItem (5, defaultText (p));
        return menu;
    }

    const auto code = padCode (row);
    menu.addItem (1, "MIDI Learn (follows the selected pad)");
    menu.addItem (2, "MIDI Learn (only pad " + code + ")");
    menu.addItem (3, "MIDI Learn - relative encoder (64 +/- n)");
    auto& mapping = processor.midiMapping;
    // Row -1 is the binding that follows the selected pad, and it is looked up before the one
    // fixed to this row. The menu names one source, whichever is found first.
    auto binding = mapping.findBinding ({Kind::padParam, p, -1});
    if (!binding)
        binding = mapping.findBinding ({Kind::padParam, p, row});
    if (binding)
        menu.addItem (4, "Remove MIDI binding (" + binding->sourceName() + ")");

    juce::PopupMenu macros;
    // The ids run from 100 to 107: Macro 1 is 99 + 1 = 100, and the handler subtracts 100 to get
    // back the zero-based index.
    for (int n = 1; n <= 8; ++n)
        macros.addItem (99 + n, "Macro " + juce::String (n) + "   (" + processor.macroTargetName (n - 1) + ")");
    menu.addSubMenu ("Assign to host automation macro (" + code + ")", macros);

    if (p == tuneParam || p == fineParam)
    {
        const bool tune = p == tuneParam;
        menu.addSeparator();
        // With nothing stored yet, the full range counts as the current one. The id carries the
        // range itself, so +/-24 st is 2024.
        const int current = (int)processor.getUiState().getProperty (tune ? "tuneRange" : "fineRange", tune ? 36 : 100);
        juce::PopupMenu ranges;
        for (int r : tune ? std::array<int, 3>{12, 24, 36} : std::array<int, 3>{25, 50, 100})
            ranges.addItem (2000 + r, "+/-" + juce::String (r) + (tune ? " st" : " ct") + (r == (tune ? 36 : 100) ? "  (full)" : ""),
                            true, r == current);
        menu.addSubMenu (juce::String ("Knob range (travel only, the value range stays +/-") + (tune ? "36 st" : "100 ct") + ")",
                         ranges);

        const int bank = PadTable::clampBank (row / PadTable::padsPerBank);
        const auto letter = bankLetter (bank);
        juce::PopupMenu bankMenu;
        // Ids are centred on 3100 so that negative steps stay positive numbers: -12 st is 3088 and
        // +50 ct is 3150, all inside the handler's 3000..3299. Fine goes in steps of five, so a
        // bank at 7 ct ticks no entry.
        if (tune)
            for (int n = -12; n <= 12; ++n)
                bankMenu.addItem (3100 + n, signedStep (n, " st"), true, n == (int)std::lround (pads.bankSemitones (bank)));
        else
            for (int n = -50; n <= 50; n += 5)
                bankMenu.addItem (3100 + n, signedStep (n, " ct"), true, n == (int)std::lround (pads.bankCents (bank)));
        bankMenu.addSeparator();
        bankMenu.addItem (2900, "Adjust with the DATA wheel");
        bankMenu.addItem (2901, "Reset bank " + letter + " tuning", std::abs (pads.bankTune (bank)) > 0.0001f);
        menu.addSubMenu ("Bank " + letter + " " + (tune ? "tune" : "fine") + " - all pads of bank " + letter + "  (now "
                             + pads.bankTuneText (bank) + ")",
                         bankMenu);
    }
    menu.addSeparator();
    menu.addItem (5, defaultText (p));
    return menu;
}

void handlePadParamMenuResult (EditorServices& services, int paramIndex, int row, int result)
{
    const int p = juce::jlimit (0, numPadParams - 1, paramIndex);
    auto& processor = services.processor();
    auto& pads = processor.padTable;
    row = PadTable::clampRow (row);
    if (row >= PadTable::firstSlotRow)
    {
        setChoiceOrDefault (pads, p, row, result);
        return;
    }
    const juce::String name = padParamInfo (p).name;
    const auto code = padCode (row);
    const int bank = PadTable::clampBank (row / PadTable::padsPerBank);
    const auto letter = bankLetter (bank);
    auto& mapping = processor.midiMapping;
    // The same two keys that the builder looks up; a different row value here would leave the menu
    // showing a binding that cannot be removed.
    const Target follows{Kind::padParam, p, -1}, fixed{Kind::padParam, p, row};

    if (result == 1)
    {
        mapping.startBindingLearn (follows, MidiMapping::Mode::absolute);
        processor.setStatus ("MIDI LEARN: move a controller for " + name);
    }
    else if (result == 2)
    {
        mapping.startBindingLearn (fixed, MidiMapping::Mode::absolute);
        processor.setStatus ("MIDI LEARN: move a controller for " + name + " on " + code);
    }
    else if (result == 3)
    {
        mapping.startBindingLearn (follows, MidiMapping::Mode::relative);
        processor.setStatus ("MIDI LEARN (relative): turn an encoder");
    }
    else if (result == 4)
    {
        // Both kinds go, since the menu has one remove item whichever of the two it found.
        mapping.removeBinding (follows);
        mapping.removeBinding (fixed);
    }
    else if (result == 5 || (result >= 1000 && result <= 1999))
        setChoiceOrDefault (pads, p, row, result);
    else if (result >= 100 && result <= 107)
    {
        // The call takes a zero-based macro while the message counts from one: id 102 is index 2
        // and reads "Macro 3".
        processor.setMacroTarget (result - 100, row, p);
        processor.setStatus ("Macro " + juce::String (result - 99) + " now drives " + code + " " + name
                             + ". Automate it in the host.");
    }
    else if (result >= 2000 && result <= 2199)
        processor.getUiState().setProperty (p == tuneParam ? "tuneRange" : "fineRange", result - 2000, nullptr);
    else if (result == 2900)
        services.setFocus (bankTuneFocus (processor, bank, p != tuneParam));
    else if (result == 2901)
        pads.setBankTune (bank, 0.0f, 0.0f);
    else if (result >= 3000 && result <= 3299)
    {
        // The same id means semitones or cents depending on the parameter: 3110 is +10 st for tune
        // and +10 ct for fine. The other half is read and passed back, because setBankTune writes
        // both at once.
        const int n = result - 3100;
        if (p == tuneParam)
            pads.setBankTune (bank, (float)n, pads.bankCents (bank));
        else
            pads.setBankTune (bank, pads.bankSemitones (bank), (float)n);
        processor.setStatus ("Bank " + letter + " tuning " + pads.bankTuneText (bank) + " (pads keep their own TUNE / FINE)");
    }
}

// The callbacks keep a pointer to the processor's pad table, so the target must not outlive the
// processor.
FocusTarget bankTuneFocus (TSRProcessor& processor, int bank, bool fine)
{
    auto* pads = &processor.padTable;
    bank = PadTable::clampBank (bank);
    FocusTarget target;
    target.label = "Bank " + bankLetter (bank) + (fine ? " fine" : " tune");
    // Maps -100..100 cents or -24..24 semitones onto 0..1, so an untuned bank reads 0.5 and -12 st
    // reads 0.25.
    target.get = [pads, bank, fine]
    { return fine ? (pads->bankCents (bank) + 100.0f) / 200.0f : (pads->bankSemitones (bank) + 24.0f) / 48.0f; };
    // The inverse of get, rounded to whole units: 0.76 gives 12.48 st and stores 12. The other
    // half is read at the moment of the write, so a change made to it since the focus was taken is
    // kept.
    target.set = [pads, bank, fine] (float v)
    {
        if (fine)
            pads->setBankTune (bank, pads->bankSemitones (bank), std::round (v * 200.0f - 100.0f));
        else
            pads->setBankTune (bank, std::round (v * 48.0f - 24.0f), pads->bankCents (bank));
    };
    target.text = [pads, bank] { return pads->bankTuneText (bank); };
    // One step equals one unit of the range: 0.005 of 200 cents is 1 ct, and 1/48 of 48 semitones
    // is 1 st.
    target.step = fine ? 0.005f : 1.0f / 48.0f;
    target.wholeSteps = true;
    return target;
}

juce::PopupMenu buildHostParamMenu (TSRProcessor& processor, const juce::String& paramId)
{
    juce::PopupMenu menu;
    const int index = hostParamIndexForId (paramId);
    // The empty menu is the sign for an unknown id, and the editor checks for it before showing
    // anything.
    if (index < 0)
        return menu;
    menu.addItem (1, "MIDI Learn");
    if (const auto binding = processor.midiMapping.findBinding ({Kind::hostParam, index, -1}))
        menu.addItem (2, "Remove MIDI binding (" + binding->sourceName() + ")");
    menu.addItem (3, "Reset to default");
    return menu;
}

// The default is set through setValueNotifyingHost, in the normalised 0..1 form both parameter
// calls use, so the host learns of the change.
void handleHostParamMenuResult (TSRProcessor& processor, const juce::String& paramId, int result)
{
    const int index = hostParamIndexForId (paramId);
    if (index < 0)
        return;
    const Target target{Kind::hostParam, index, -1};
    if (result == 1)
    {
        processor.midiMapping.startBindingLearn (target, MidiMapping::Mode::absolute);
        processor.setStatus ("MIDI LEARN: move a controller");
    }
    else if (result == 2)
        processor.midiMapping.removeBinding (target);
    else if (result == 3)
        if (auto* parameter = processor.getParamState().getParameter (paramId))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

} // namespace tsr::ui
