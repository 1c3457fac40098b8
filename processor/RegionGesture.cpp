#include "RegionGesture.h"

#include "TSRProcessor.h"

namespace tsr
{

void RegionGesture::touch (int padIndex, double nowMs)
{
    const int p = PadTable::clampPad (padIndex);
    if (pending && p != pad)
        end ("Trim");
    if (!pending)
    {
        pad = p;
        before = processor.padEdits.capturePadContent (p);
        sample = processor.padTable.row (p).publishedSample();
        pending = true;
    }
    lastMove = nowMs;
}

void RegionGesture::end (const juce::String& name)
{
    if (!pending)
        return;
    pending = false;
    auto& edits = processor.padEdits;
    const auto now = edits.capturePadContent (pad);
    // The step is the region and the loop alone, whatever else changed meanwhile.
    auto after = before;
    PadFields region;
    region.region = true;
    copyFields (after, now, region);
    const bool sameSample =
        sample != nullptr && processor.padTable.row (pad).publishedSample() == sample.get();
    if (sameSample && changedFields (before, after).region)
        edits.recordPadChange (pad, std::move (before), std::move (after), name, true);
    before = {};
    sample = nullptr;
}

void RegionGesture::endIfPaused (double nowMs)
{
    if (pending && nowMs - lastMove > pauseMs)
        end ("Trim");
}

} // namespace tsr
