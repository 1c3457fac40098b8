/*
 * Keeps each row's parameters, sample pointer, region and loop in atomics, and each pad's owning
 * sample reference and state in a record behind the lock. A sample change publishes the raw
 * pointer to the row first, then swaps the record's reference under the lock, then passes the old
 * reference to handOver. While an audio reader is attached, old references wait in a list until
 * takeReplacedSamples moves them out or the reader is detached. Bank selection and tuning are
 * atomics too, held in range by their setters.
 */
#include "PadTable.h"

#include "PadParamRules.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{
// Not a number reads as the low end.
float clampOrLow (float value, float low, float high) noexcept
{
    // Comparisons with NaN are false, so NaN takes the low branch; std::clamp would let it
    // through.
    return value >= low ? std::min (value, high) : low;
}
} // namespace

PadTable::PadTable() : rows (std::make_unique<ParamRow[]> ((size_t)numRows)), pads ((size_t)numPads)
{
    clearBankTunes();
}

PadTable::~PadTable() = default;

int PadTable::clampRow (int rowIndex) noexcept
{
    return std::clamp (rowIndex, 0, numRows - 1);
}

int PadTable::clampPad (int padIndex) noexcept
{
    return std::clamp (padIndex, 0, numPads - 1);
}

int PadTable::clampBank (int bank) noexcept
{
    return std::clamp (bank, 0, maxBanks - 1);
}

PadRecord& PadTable::pad (int padIndex) noexcept
{
    return pads[(size_t)clampPad (padIndex)];
}

const PadRecord& PadTable::pad (int padIndex) const noexcept
{
    return pads[(size_t)clampPad (padIndex)];
}

ParamRow& PadTable::row (int rowIndex) noexcept
{
    return rows[(size_t)clampRow (rowIndex)];
}

const ParamRow& PadTable::row (int rowIndex) const noexcept
{
    return rows[(size_t)clampRow (rowIndex)];
}

float PadTable::param (int rowIndex, int paramIndex) const noexcept
{
    return row (rowIndex).value (paramIndex);
}

void PadTable::setParam (int rowIndex, int paramIndex, float value) noexcept
{
    row (rowIndex).setValue (paramIndex, clampParamValue (paramIndex, value));
}

bool PadTable::hasSample (int rowIndex) const noexcept
{
    return row (rowIndex).sample.load() != nullptr;
}

void PadTable::resetRowParams (int rowIndex) noexcept
{
    auto& r = row (rowIndex);
    r.resetValues();
    r.chainOrder.store (ChainOrder::identityWord);
}

void PadTable::publishSample (int rowIndex, SampleAsset* asset, int start, int end) noexcept
{
    // The bounds are stored before the pointer, so a reader that loads the new pointer finds
    // bounds at least as new. The loop starts out covering the whole region.
    auto& r = row (rowIndex);
    r.regionStart.store (start);
    r.regionEnd.store (end);
    r.loopStart.store (start);
    r.loopEnd.store (end);
    r.sample.store (asset, std::memory_order_seq_cst);
}

void PadTable::clearPad (int rowIndex)
{
    const int r = clampRow (rowIndex);
    resetRowParams (r);
    publishSample (r, nullptr, 0, 0);

    // Rows from numPads up have no record, so nothing else is left to clear for them.
    if (r >= numPads)
        return;

    SampleAsset::Ptr previous;
    {
        const juce::ScopedLock sl (lock);
        auto& record = pads[(size_t)r];
        // clearContent does not touch the asset, so the reference is moved out here and outlives
        // the locked block.
        previous = std::move (record.asset);
        record.clearContent();
    }
    handOver (std::move (previous));
}

void PadTable::setPadSample (int rowIndex, SampleAsset::Ptr asset, int start, int end)
{
    const int p = clampPad (rowIndex);
    const int len = asset != nullptr ? asset->length : 0;

    // A negative start becomes 0 and one past the sample becomes its last frame. An end of 0 or
    // less means the whole sample, and the region keeps at least one frame: with length 1000,
    // start 400 and end 300 give 400 to 401. Without an asset both bounds come out as 0.
    const int s = start >= 0 ? std::min (start, std::max (len - 1, 0)) : 0;
    if (end <= 0)
        end = len;
    int e = len > 0 ? s + 1 : s;
    if (end >= e)
        e = std::min (len, end);

    publishSample (p, asset.get(), s, e);

    SampleAsset::Ptr previous;
    {
        const juce::ScopedLock sl (lock);
        auto& record = pads[(size_t)p];
        // Setting the same asset again only renews the bounds and state; previous stays null and
        // handOver has nothing to do.
        if (record.asset != asset)
            previous = std::exchange (record.asset, asset);
        // A null asset leaves the state as it was, so a loading or missing file stays marked as
        // such.
        if (asset != nullptr)
            record.state = LoadState::loaded;
    }
    handOver (std::move (previous));
}

void PadTable::setRegion (int rowIndex, int start, int end) noexcept
{
    auto& r = row (rowIndex);
    const auto* sample = r.sample.load();
    if (sample == nullptr || sample->length <= 0)
        return;

    const int len = sample->length;
    const int s = std::clamp (start, 0, len - 1);
    const int e = end >= s + 1 ? std::min (len, end) : s + 1;
    r.regionStart.store (s);
    r.regionEnd.store (e);

    const int oldLoopStart = r.loopStart.load();
    // The loop is squeezed into the new region and keeps at least one frame. A loop of 100 to 900
    // becomes 200 to 500 when the region is set to 200 to 500.
    const int ls = oldLoopStart >= s ? std::min (e - 1, oldLoopStart) : s;
    r.loopStart.store (ls);
    r.loopEnd.store (std::clamp (r.loopEnd.load(), ls + 1, e));
}

void PadTable::setLoop (int rowIndex, int start, int end) noexcept
{
    auto& r = row (rowIndex);
    const int rs = r.regionStart.load();
    const int re = r.regionEnd.load();
    // A row without a sample has the empty region 0 to 0; returning here also keeps the clamp
    // limits below in order.
    if (rs >= re)
        return;

    const int ls = start >= rs ? std::min (re - 1, start) : rs;
    r.loopStart.store (ls);
    r.loopEnd.store (std::clamp (end, ls + 1, re));
}

void PadTable::setNumBanks (int n) noexcept
{
    numBanks.store (n <= 0 ? 1 : std::min (n, maxBanks));
    // Removing banks must not leave a bank that is no longer in use active.
    setActiveBank (activeBank.load());
}

void PadTable::setActiveBank (int bank) noexcept
{
    const int shown = bank < 0 ? 0 : std::min (bank, numBanks.load() - 1);
    // The exchange returns the old bank, so the counter moves only when the active bank really
    // changes.
    if (activeBank.exchange (shown) != shown)
        ++activeBankChanges;
}

void PadTable::setSelectedPad (int padIndex) noexcept
{
    const int pad = clampPad (padIndex);
    if (selectedPad.exchange (pad) != pad)
        ++selectedPadChanges;
}

void PadTable::setBankTune (int bank, float semitones, float cents) noexcept
{
    const auto b = (size_t)clampBank (bank);
    // Semitones are rounded to whole steps while cents keep their fraction. 3.4 semitones with -50
    // cents stores 3, -50 and a combined tune of 2.5.
    const float st = std::round (clampOrLow (semitones, -24.0f, 24.0f));
    const float ct = clampOrLow (cents, -100.0f, 100.0f);
    semitonesOfBank[b].store (st);
    centsOfBank[b].store (ct);
    tuneOfBank[b].store (st + ct * 0.01f);
}

float PadTable::bankTune (int bank) const noexcept
{
    return tuneOfBank[(size_t)clampBank (bank)].load();
}

float PadTable::bankSemitones (int bank) const noexcept
{
    return semitonesOfBank[(size_t)clampBank (bank)].load();
}

float PadTable::bankCents (int bank) const noexcept
{
    return centsOfBank[(size_t)clampBank (bank)].load();
}

void PadTable::clearBankTunes() noexcept
{
    for (size_t b = 0; b < (size_t)maxBanks; ++b)
    {
        semitonesOfBank[b].store (0.0f);
        centsOfBank[b].store (0.0f);
        tuneOfBank[b].store (0.0f);
    }
}

juce::String PadTable::bankTuneText (int bank) const
{
    const int st = juce::roundToInt (bankSemitones (bank));
    const int ct = juce::roundToInt (bankCents (bank));

    // Negative numbers bring their own sign and zero has none. Cents that round to 0 are left out,
    // so the text can be coarser than the stored tune.
    juce::String text = (st > 0 ? "+" : "") + juce::String (st) + " st";
    if (ct != 0)
        text << " " << (ct > 0 ? "+" : "") << ct << " ct";
    return text;
}

int PadTable::nextFreePad (int first) const
{
    // The records' states change under the lock, so they are read under it too.
    const juce::ScopedLock sl (lock);
    const int limit = numBanks.load() * padsPerBank;

    for (int i = std::max (first, 0); i < limit; ++i)
    {
        const int state = pads[(size_t)i].state;
        // A pad that is loading or whose file is missing has no sample yet but still counts as
        // taken.
        if (!hasSample (i) && state != LoadState::loading && state != LoadState::fileMissing)
            return i;
    }
    return -1;
}

ChainOrder PadTable::chainOrder (int rowIndex) const noexcept
{
    return unpackChainOrder (row (rowIndex).chainOrder.load());
}

void PadTable::setChainOrder (int rowIndex, const ChainOrder& order) noexcept
{
    // An order that repeats or lacks a slot is ignored and the old one stays. The packed word
    // replaces the whole order in one store.
    if (order.isPermutation())
        row (rowIndex).chainOrder.store (order.pack());
}

void PadTable::moveChainSlot (int rowIndex, int from, int to) noexcept
{
    from = std::clamp (from, 0, ChainOrder::numSlots - 1);
    to = std::clamp (to, 0, ChainOrder::numSlots - 1);
    if (from == to)
        return;

    auto order = chainOrder (rowIndex);
    auto& slots = order.slots;
    // The slots between the two positions shift by one to close the gap. With A B C, moving 0 to 2
    // gives B C A, and moving 2 to 0 gives C A B.
    if (from < to)
        std::rotate (slots.begin() + from, slots.begin() + from + 1, slots.begin() + to + 1);
    else
        std::rotate (slots.begin() + to, slots.begin() + from, slots.begin() + from + 1);
    setChainOrder (rowIndex, order);
}

void PadTable::handOver (SampleAsset::Ptr previous)
{
    if (previous == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    // The reader may still be using the raw pointer it loaded earlier, so the reference is kept
    // alive in the list.
    if (audioReaderAttached)
        replaced.push_back (std::move (previous));
    // Otherwise it goes here, on the calling (message) thread.
}

void PadTable::setAudioReaderAttached (bool attached)
{
    // Declared before the lock so that it is destroyed after it: the samples are released once the
    // lock is free.
    std::vector<SampleAsset::Ptr> dropped;
    const juce::ScopedLock sl (lock);
    audioReaderAttached = attached;
    if (!attached)
        dropped.swap (replaced);
}

void PadTable::takeReplacedSamples (std::vector<SampleAsset::Ptr>& into)
{
    const juce::ScopedLock sl (lock);
    for (auto& sample : replaced)
        into.push_back (std::move (sample));
    replaced.clear();
}

int PadTable::numReplacedSamples() const
{
    const juce::ScopedLock sl (lock);
    return (int)replaced.size();
}

juce::String bankPositionCode (int bank, int position)
{
    // Bank 0, position 0 gives A01.
    return juce::String::charToString ((juce::juce_wchar) ('A' + bank)) +
           juce::String (position + 1).paddedLeft ('0', 2);
}

juce::String padCode (int padIndex)
{
    const int p = PadTable::clampPad (padIndex);
    return bankPositionCode (p / PadTable::padsPerBank, p % PadTable::padsPerBank);
}

} // namespace tsr
