/*
 * Converts the whole mapping to a value tree and back. Writing copies the settings, the pad notes
 * and one child per binding into the tree; reading resets the mapping first, then takes settings,
 * pad notes and bindings in that order, clamping numbers on the way in. Pad and host parameters
 * are stored by their text id and looked up again on reading, so a binding follows its parameter
 * even if the row number changes. The pad notes are written twice, and both lists matter to the
 * reader.
 */
#include "MidiMapping.h"

#include "HostParamIds.h"
#include "engine/model/PadParamRules.h"
#include "engine/model/PadParamTable.h"
#include "engine/model/StateProperties.h"

#include <algorithm>
#include <bitset>

// The "MidiMap" element: the whole mapping apart from its learn states. It is both the
// project's child of that name and the root element of a controller profile file.

namespace tsr
{

namespace
{
// These strings are the format of saved projects and profile files. Changing one makes the reader
// fall back to defaults for that value in everything saved before.
const juce::Identifier midiMapTag ("MidiMap");
const juce::Identifier bindingTag ("Binding");
const juce::Identifier inputChannelAttr ("inputChannel");
const juce::Identifier playModeAttr ("playMode");
const juce::Identifier keysPadAttr ("keysPad");
const juce::Identifier channelSelectsBankAttr ("channelSelectsBank");
const juce::Identifier followBankAttr ("followBank");
const juce::Identifier midiThruAttr ("midiThru");
const juce::Identifier padNotesAttr ("padNotes");
const juce::Identifier padNotesAllAttr ("padNotesAll");
const juce::Identifier sourceAttr ("source");
const juce::Identifier channelAttr ("channel");
const juce::Identifier numberAttr ("number");
const juce::Identifier modeAttr ("mode");
const juce::Identifier kindAttr ("kind");
const juce::Identifier paramAttr ("param");
const juce::Identifier actionAttr ("action");
const juce::Identifier padAttr ("pad");

constexpr int firstBankPads = MidiMapping::padsPerBank;

// The fallback is used when intProperty yields no value. A number outside the range is pulled to
// the nearest end rather than refused, so a stored channel of 40 reads as 15.
int readInt (const juce::ValueTree& tree, const juce::Identifier& name, int fallback, int low, int high)
{
    return std::clamp (intProperty (tree, name).value_or (fallback), low, high);
}

juce::String joinNotes (const MidiMapping& mapping, int count)
{
    juce::StringArray notes;
    for (int pad = 0; pad < count; ++pad)
        notes.add (juce::String (mapping.padNotes[(size_t)pad].load()));
    return notes.joinIntoString (",");
}

// An absent property reads as empty text and so gives an empty list, which the loops in readState
// treat as having no entries.
juce::StringArray splitNotes (const juce::ValueTree& state, const juce::Identifier& name)
{
    return juce::StringArray::fromTokens (state[name].toString(), ",", {});
}

// The binding a "Binding" element names, or nothing when its target cannot be found.
std::optional<MidiMapping::Binding> readBinding (const juce::ValueTree& element)
{
    MidiMapping::Binding binding;
    binding.source = (MidiMapping::Source)readInt (element, sourceAttr, 0, 0, 3);
    binding.channel = readInt (element, channelAttr, -1, -1, 15);
    binding.number = readInt (element, numberAttr, 0, 0, 127);
    binding.mode = (MidiMapping::Mode)readInt (element, modeAttr, 0, 0, 2);
    binding.target.kind = (MidiMapping::TargetKind)readInt (element, kindAttr, 0, 0, 3);
    binding.target.pad = readInt (element, padAttr, -1, -1, MidiMapping::numPads - 1);

    const auto param = element[paramAttr].toString();

    // The kind decides which attribute holds the target: an id for the two parameter kinds, a
    // plain number for the others, which return early because they have no id to check.
    switch (binding.target.kind)
    {
        case MidiMapping::TargetKind::padParam:
            binding.target.index = paramIndexForId (param);
            break;
        case MidiMapping::TargetKind::hostParam:
            binding.target.index = hostParamIndexForId (param);
            break;
        default:
            binding.target.index = readInt (element, actionAttr, 0, 0, MidiMapping::numActions);
            return binding;
    }

    // A binding whose parameter id is missing or finds no row is dropped here, so it can never end
    // up driving some other parameter.
    if (param.isEmpty() || binding.target.index < 0)
        return std::nullopt;

    return binding;
}
} // namespace

juce::ValueTree MidiMapping::writeState() const
{
    juce::ValueTree state (midiMapTag);
    state.setProperty (inputChannelAttr, inputChannel.load(), nullptr);
    state.setProperty (playModeAttr, playMode.load(), nullptr);
    state.setProperty (keysPadAttr, keysPad.load(), nullptr);
    state.setProperty (channelSelectsBankAttr, channelSelectsBank.load(), nullptr);
    state.setProperty (followBankAttr, followBank.load(), nullptr);
    state.setProperty (midiThruAttr, midiThru.load(), nullptr);
    // The short list is the one the reader uses for the first bank; the long list only supplies
    // the pads after it. A first-bank note changed in the long list alone has no effect.
    state.setProperty (padNotesAttr, joinNotes (*this, firstBankPads), nullptr);
    state.setProperty (padNotesAllAttr, joinNotes (*this, numPads), nullptr);

    for (const auto& [slot, binding] : bindings())
    {
        juce::ValueTree element (bindingTag);
        element.setProperty (sourceAttr, (int)binding.source, nullptr);
        element.setProperty (channelAttr, binding.channel, nullptr);
        element.setProperty (numberAttr, binding.number, nullptr);
        element.setProperty (modeAttr, (int)binding.mode, nullptr);
        element.setProperty (kindAttr, (int)binding.target.kind, nullptr);

        // The clamp keeps the table access inside its bounds whatever index the binding holds.
        if (binding.target.kind == TargetKind::padParam)
            element.setProperty (
                paramAttr, padParamTable[(size_t)std::clamp (binding.target.index, 0, numPadParams - 1)].id,
                nullptr);
        else if (binding.target.kind == TargetKind::hostParam)
            element.setProperty (paramAttr, hostParamId (binding.target.index), nullptr);
        else
            element.setProperty (actionAttr, binding.target.index, nullptr);

        element.setProperty (padAttr, binding.target.pad, nullptr);
        state.appendChild (element, nullptr);
    }

    return state;
}

void MidiMapping::readState (const juce::ValueTree& state)
{
    // Resetting comes first, so an invalid tree leaves the reset state, and pads missing from a
    // short note list keep the note the reset gave them.
    reset();

    if (!state.isValid())
        return;

    inputChannel.exchange (readInt (state, inputChannelAttr, -1, -1, 15));
    playMode.exchange (readInt (state, playModeAttr, 0, 0, 2));
    keysPad.exchange (readInt (state, keysPadAttr, -1, -1, numPads - 1));
    channelSelectsBank.exchange (boolProperty (state, channelSelectsBankAttr).value_or (false));
    followBank.exchange (boolProperty (state, followBankAttr).value_or (false));
    midiThru.exchange (boolProperty (state, midiThruAttr).value_or (false));

    // The first bank is read leniently (clamped); the rest either comes whole from the long
    // list, where anything outside 0..127 means no note, or continues the first bank's notes
    // bank by bank.
    const auto firstBank = splitNotes (state, padNotesAttr);
    for (int pad = 0; pad < std::min (firstBankPads, firstBank.size()); ++pad)
        padNotes[(size_t)pad].exchange (std::clamp (parseInt (firstBank[pad]).value_or (0), -1, 127));

    const auto allPads = splitNotes (state, padNotesAllAttr);
    for (int pad = firstBankPads; pad < numPads; ++pad)
    {
        int note = -1;

        if (pad < allPads.size())
        {
            const int value = parseInt (allPads[pad]).value_or (0);
            note = value >= 0 && value <= 127 ? value : -1;
        }
        else if (const int position = pad % firstBankPads, base = padNotes[(size_t)position].load();
                 base >= 0)
        {
            // The distance from the first bank is a whole number of banks. With 16 pads to a bank
            // and a base note of 100, the second bank gets 116, while the third would get 132 and
            // so has no note.
            const int derived = base + (pad - position);
            note = derived <= 127 ? derived : -1;
        }

        padNotes[(size_t)pad].exchange (note);
    }

    // Each note may belong to one pad only. The lowest pad keeps it: if pads 2 and 20 both hold
    // 40, pad 20 becomes -1.
    std::bitset<128> taken;
    for (auto& padNote : padNotes)
    {
        const int note = padNote.load();
        if (note < 0)
            continue;
        if (taken[(size_t)note])
            padNote.exchange (-1);
        taken.set ((size_t)note);
    }

    // Children of another type and bindings that cannot be resolved are skipped, and the rest
    // still load.
    for (const auto& element : state)
        if (element.hasType (bindingTag))
            if (const auto binding = readBinding (element))
                addBinding (*binding);
}

} // namespace tsr
