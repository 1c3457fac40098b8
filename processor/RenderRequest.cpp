/*
 * Copies one pad's state out of the live pad table into a self-contained request. The pad's row
 * comes first, then its sample, and the sample's bank slot decides whether a slot chain is copied
 * too.
 */
#include "RenderRequest.h"

#include "engine/dsp/FxModule.h"
#include "engine/model/PadTable.h"

namespace tsr
{

RenderRequest::RenderRequest (const PadTable& pads, int padIndex, double rate, double tempo)
    : pad (padIndex), sampleRate (rate), bpm (tempo)
{
    const auto& row = pads.row (padIndex);
    row.copyValues (padParams);
    padOrder = row.chainOrder.load();
    regionStart = row.regionStart.load();
    regionEnd = row.regionEnd.load();
    loopStart = row.loopStart.load();
    loopEnd = row.loopEnd.load();
    {
        // The sample reference is copied under the table's lock, unlike the row values, which are
        // loaded one by one.
        const juce::ScopedLock sl (pads.getLock());
        asset = pads.pad (padIndex).asset;
    }

    if (asset != nullptr)
    {
        if (const int s = asset->bankSlot.load(); s >= 0 && s < PadTable::numSlotRows)
        {
            const auto& slotRow = pads.row (PadTable::firstSlotRow + s);
            slotRow.copyValues (slotParams);
            for (const int enable : dsp::fxSlotEnableRow)
            {
                // One effect at 0.5 or above is enough to take the whole slot chain. With none on,
                // slot stays -1 although slotParams has been filled, so slot is what tells whether
                // the chain runs.
                if (slotParams[(size_t)enable] >= 0.5f)
                {
                    slot = s;
                    slotOrder = slotRow.chainOrder.load();
                    break;
                }
            }
        }
    }

    bankTune = pads.bankTune (PadTable::clampPad (padIndex) / PadTable::padsPerBank);
}

} // namespace tsr
