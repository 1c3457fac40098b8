/*
 * Keeps the sample-pool slots, the current slot and the current bank under one lock, and turns
 * them into a value tree and back. A loaded slot and its asset refer to each other, the asset
 * through bankSlot, so methods that move or replace slots also update that number. Saving takes
 * writeState for the slots, then writeSlotRows on the same tree for the effect values and chain
 * order, which live in PadTable's slot rows. readState restores both parts and returns the slots
 * whose files the caller still has to load.
 */
#include "SampleBankTable.h"

#include "PadParamRules.h"
#include "PadTable.h"
#include "StateProperties.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{
const juce::Identifier sampleBanksTag ("SampleBanks");
const juce::Identifier sampleTag ("Sample");
const juce::Identifier paramTag ("P");
const juce::Identifier currentAttr ("current");
const juce::Identifier bankAttr ("bank");
const juce::Identifier slotAttr ("slot");
const juce::Identifier fileAttr ("file");
const juce::Identifier nameAttr ("name");
const juce::Identifier idAttr ("id");
const juce::Identifier valueAttr ("v");
const juce::Identifier fxAttr ("fx");

constexpr int maxNameLength = 32;

// Only parameters in groups 0 to 9 are saved or restored for a slot; the others stay at their
// defaults when a state is read.
bool isEffectParam (int index)
{
    const int group = padParamInfo (index).group;
    return group >= 0 && group <= 9;
}

// The "slot" of a "Sample" child, or nothing when it names no slot.
std::optional<int> slotOfChild (const juce::ValueTree& child)
{
    const auto index = intProperty (child, slotAttr);
    if (!index || *index < 0 || *index >= SampleBankTable::numSlots)
        return std::nullopt;
    return index;
}

// The effect parameter a "P" child sets, or -1, and the value it gives it.
int slotParamIndex (const juce::ValueTree& param)
{
    const int index = paramIndexForId (param[idAttr].toString());
    return index >= 0 && isEffectParam (index) ? index : -1;
}

// A missing or non-numeric value falls back to the parameter's default. Clamping happens here
// because ParamRow::setValue stores whatever it is given.
float slotParamValue (const juce::ValueTree& param, int index)
{
    const auto value = numberProperty (param, valueAttr);
    return clampParamValue (index, value ? (float)*value : padParamInfo (index).defaultValue);
}

// Applies only what the child names, so the row has to be reset beforehand. Text that gives no
// chain order leaves the row's order as it was.
void readSlotRow (const juce::ValueTree& child, PadTable& pads, int rowIndex)
{
    auto& row = pads.row (rowIndex);
    for (const auto& param : child)
        if (const int index = slotParamIndex (param); index >= 0)
            row.setValue (index, slotParamValue (param, index));

    if (const auto order = chainOrderFromText (child[fxAttr].toString()))
        pads.setChainOrder (rowIndex, *order);
}
} // namespace

int SampleBankTable::clampSlot (int index) noexcept
{
    return std::clamp (index, 0, numSlots - 1);
}

// Neither overload takes the lock; a caller that needs the slot to hold still must take it.
SampleSlot& SampleBankTable::slot (int index) noexcept
{
    return slots[(size_t)clampSlot (index)];
}

const SampleSlot& SampleBankTable::slot (int index) const noexcept
{
    return slots[(size_t)clampSlot (index)];
}

int SampleBankTable::getCurrentSlot() const
{
    const juce::ScopedLock sl (lock);
    return currentSlot;
}

// -1 means that no slot is current, and anything lower reads as -1. The count goes up even when
// the value stays the same.
void SampleBankTable::setCurrentSlot (int index)
{
    const juce::ScopedLock sl (lock);
    currentSlot = std::clamp (index, -1, numSlots - 1);
    countChange();
}

int SampleBankTable::getCurrentBank() const
{
    const juce::ScopedLock sl (lock);
    return currentBank;
}

void SampleBankTable::setCurrentBank (int bank)
{
    const juce::ScopedLock sl (lock);
    currentBank = std::clamp (bank, 0, numBanks - 1);
    countChange();
}

int SampleBankTable::getChangeCount() const
{
    const juce::ScopedLock sl (lock);
    return changeCount;
}

// Call with the lock held. The sum is made unsigned because overflowing a signed int is undefined.
void SampleBankTable::countChange() noexcept
{
    // Compared for change only, so wrapping past the top is harmless.
    changeCount = (int)((juce::uint32)changeCount + 1u);
}

void SampleBankTable::letGoOfAsset (int index)
{
    auto& s = slots[(size_t)index];
    // The asset may meanwhile be linked to another slot, and that link must survive, so only a
    // number naming this slot is reset.
    if (s.asset != nullptr && s.asset->bankSlot == index)
        s.asset->bankSlot = -1;
    s.asset = nullptr;
}

void SampleBankTable::clearSlot (int index)
{
    // Must come before the slot is overwritten, or the asset would go on naming a slot that no
    // longer holds it.
    letGoOfAsset (index);
    slots[(size_t)index] = SampleSlot{};
}

// Exact text comparison; when several slots share a path the lowest index wins. Slots still
// loading or missing their file count as matches too.
int SampleBankTable::findSlotByPath (const juce::String& path) const
{
    if (path.isEmpty())
        return -1;

    const juce::ScopedLock sl (lock);
    for (int i = 0; i < numSlots; ++i)
        if (slots[(size_t)i].state != LoadState::empty && slots[(size_t)i].filePath == path)
            return i;
    return -1;
}

void SampleBankTable::markLoading (int index, const juce::String& filePath)
{
    const juce::ScopedLock sl (lock);
    const int i = clampSlot (index);
    auto& s = slots[(size_t)i];

    // A name the user gave survives a new load only over a missing or failed file. In other states
    // the name comes from the new file. Both values are read before clearSlot wipes them.
    const bool keepName =
        s.customName && (s.state == LoadState::fileMissing || s.state == LoadState::loadFailed);
    const auto oldName = s.name;

    clearSlot (i);
    s.filePath = filePath;
    s.name = keepName ? oldName : platform::fileStemOf (filePath);
    s.customName = keepName;
    s.state = LoadState::loading;
    countChange();
}

void SampleBankTable::clearAll()
{
    const juce::ScopedLock sl (lock);
    for (int i = 0; i < numSlots; ++i)
        clearSlot (i);
    currentSlot = -1;
    currentBank = 0;
    countChange();
}

void SampleBankTable::setSlot (int index, const SampleSlot& value)
{
    const juce::ScopedLock sl (lock);
    const int i = clampSlot (index);
    auto& s = slots[(size_t)i];

    // Unlinks the outgoing asset while the slot still refers to it. If the same asset is being
    // stored again, its link is left alone.
    if (s.asset != nullptr && s.asset != value.asset && s.asset->bankSlot == i)
        s.asset->bankSlot = -1;

    s = value;
    if (s.state == LoadState::loaded && s.asset != nullptr)
        s.asset->bankSlot = i;
    // An emptied slot cannot remain the current one.
    if (s.state == LoadState::empty && currentSlot == i)
        currentSlot = -1;
    countChange();
}

void SampleBankTable::swapSlots (int a, int b)
{
    a = clampSlot (a);
    b = clampSlot (b);
    if (a == b)
        return;

    const juce::ScopedLock sl (lock);
    std::swap (slots[(size_t)a], slots[(size_t)b]);
    // After the swap each loaded asset still carries its old slot number, so both are rewritten.
    for (const int i : {a, b})
        if (slots[(size_t)i].state == LoadState::loaded && slots[(size_t)i].asset != nullptr)
            slots[(size_t)i].asset->bankSlot = i;

    // The selection follows the sample: swapping 3 and 7 while 3 is current makes 7 current.
    if (currentSlot == a)
        currentSlot = b;
    else if (currentSlot == b)
        currentSlot = a;
    countChange();
}

// Writes only slots that have a path, including those whose file is missing or failed to load, so
// a later session can try them again. A name is stored only when it is custom, since markLoading
// derives the other from the path.
juce::ValueTree SampleBankTable::writeState() const
{
    const juce::ScopedLock sl (lock);
    juce::ValueTree banks (sampleBanksTag);
    banks.setProperty (currentAttr, currentSlot, nullptr);
    banks.setProperty (bankAttr, currentBank, nullptr);

    for (int i = 0; i < numSlots; ++i)
    {
        const auto& s = slots[(size_t)i];
        if (s.state == LoadState::empty || s.filePath.isEmpty())
            continue;

        juce::ValueTree child (sampleTag);
        child.setProperty (slotAttr, i, nullptr);
        child.setProperty (fileAttr, s.filePath, nullptr);
        if (s.customName)
            child.setProperty (nameAttr, s.name, nullptr);
        banks.appendChild (child, nullptr);
    }
    return banks;
}

void SampleBankTable::writeSlotRows (juce::ValueTree& sampleBanks, const PadTable& pads)
{
    // A ValueTree is a handle to shared data, so changing the copied child changes the tree passed
    // in.
    for (auto child : sampleBanks)
    {
        const auto index = slotOfChild (child);
        if (!child.hasType (sampleTag) || !index)
            continue;

        const int rowIndex = PadTable::firstSlotRow + *index;
        const auto& row = pads.row (rowIndex);
        for (int p = 0; p < numPadParams; ++p)
        {
            const float value = row.value (p);
            // Values within a millionth of the default are left out; reading resets the row first,
            // so they come back as the default.
            if (!isEffectParam (p) || std::abs (value - padParamInfo (p).defaultValue) <= 0.000001f)
                continue;

            juce::ValueTree param (paramTag);
            param.setProperty (idAttr, padParamInfo (p).id, nullptr);
            param.setProperty (valueAttr, value, nullptr);
            child.appendChild (param, nullptr);
        }

        const auto order = pads.chainOrder (rowIndex);
        if (order != ChainOrder{})
            child.setProperty (fxAttr, chainOrderText (order), nullptr);
    }
}

std::vector<int> SampleBankTable::readState (const juce::ValueTree& sampleBanks, PadTable& pads)
{
    for (int s = 0; s < numSlots; ++s)
        pads.resetRowParams (PadTable::firstSlotRow + s);

    std::vector<int> toLoad;
    {
        const juce::ScopedLock sl (lock);
        // clearAll and markLoading take the lock again, which works because juce::CriticalSection
        // is re-entrant. Holding it throughout keeps other threads from seeing a half-read table.
        clearAll();

        for (const auto& child : sampleBanks)
        {
            const auto index = slotOfChild (child);
            if (!child.hasType (sampleTag) || !index)
                continue;

            const auto file = child[fileAttr].toString();
            // Relative paths are skipped, and when two children name one slot the first accepted
            // file keeps it.
            if (!platform::isAbsolutePath (file) || slots[(size_t)*index].state != LoadState::empty)
                continue;

            markLoading (*index, file);
            const auto name = child[nameAttr].toString().trim();
            if (name.isNotEmpty())
            {
                slots[(size_t)*index].name = name.substring (0, maxNameLength);
                slots[(size_t)*index].customName = true;
            }
            toLoad.push_back (*index);
        }

        const int current =
            std::clamp (intProperty (sampleBanks, currentAttr).value_or (-1), -1, numSlots - 1);
        // Decided after the children are read, since a saved current slot counts only if it was
        // filled.
        currentSlot = current >= 0 && slots[(size_t)current].state != LoadState::empty ? current : -1;
        currentBank = std::clamp (intProperty (sampleBanks, bankAttr).value_or (0), 0, numBanks - 1);
    }

    // Runs over all valid children, even those whose file was passed over above, so a slot's
    // effect settings return without its sample. With two children for one slot, later values
    // overwrite earlier ones.
    for (const auto& child : sampleBanks)
        if (const auto index = slotOfChild (child); child.hasType (sampleTag) && index)
            readSlotRow (child, pads, PadTable::firstSlotRow + *index);

    return toLoad;
}

// Looks up what readState would put in the slot's row without touching any row: same clamping,
// last match wins, default when nothing is saved. A parameter outside the effect groups yields its
// default.
float SampleBankTable::savedSlotParam (const juce::ValueTree& sampleBanks, int slot, int index)
{
    if (index < 0 || index >= numPadParams)
        return 0.0f;
    float value = padParamInfo (index).defaultValue;
    for (const auto& child : sampleBanks)
        if (const auto s = slotOfChild (child); child.hasType (sampleTag) && s == slot)
            for (const auto& param : child)
                if (slotParamIndex (param) == index)
                    value = slotParamValue (param, index);
    return value;
}

juce::String sampleSlotName (int index)
{
    // Division gives the bank and the remainder the position, both from 0, so slot 0 is "A01". An
    // index out of range names the nearest slot.
    const int s = SampleBankTable::clampSlot (index);
    return bankPositionCode (s / SampleBankTable::slotsPerBank, s % SampleBankTable::slotsPerBank);
}

} // namespace tsr
