/*
 * Gathers live moves of a pad's region and loop into a single undo step. The first touch captures
 * the pad and opens an edit in the history; later ones only refresh the time and the move count.
 * Endings that may record a step go through end, where stepAfter compares the pad as it is now
 * with the capture.
 */
#include "RegionGesture.h"

#include "TSRProcessor.h"

namespace tsr
{

RegionGesture::RegionGesture (TSRProcessor& p)
    : processor (p),
      edit (
          p.getUndoManager(), [this] { return pendingStep(); }, [this] { end ("Trim"); }, [this] { drop(); })
{
}

void RegionGesture::touch (const void* source, int padIndex, double nowMs)
{
    const int p = PadTable::clampPad (padIndex);
    if (pending && (p != pad || source != owner))
        end ("Trim");
    if (!pending)
    {
        owner = source;
        pad = p;
        before = processor.padEdits.capturePadContent (p);
        // Holding a reference keeps this sample alive for the whole gesture, so stepAfter can tell
        // by address alone whether the pad still plays it.
        sample = processor.padTable.row (p).publishedSample();
        pending = true;
        edit.opened();
    }
    lastMove = nowMs;
    ++moves;
}

void RegionGesture::open (const void* source, int padIndex, double nowMs)
{
    end ("Trim");
    touch (source, padIndex, nowMs);
}

void RegionGesture::letGo()
{
    if (held)
        end ("Trim");
}

void RegionGesture::end (const juce::String& name)
{
    if (!pending)
        return;
    // Both halves of the step are taken before drop clears them, and stepAfter comes first because
    // it reads before. The pad index survives drop, so it can still be used for recording.
    auto after = stepAfter();
    auto first = std::move (before);
    // Ended before its step is recorded: the step begins in the history, which ends what is
    // open there first.
    drop();
    if (after.has_value())
        processor.padEdits.recordPadChange (pad, std::move (first), std::move (*after), name, true);
}

std::optional<PadContent> RegionGesture::stepAfter() const
{
    if (!pending || sample == nullptr || processor.padTable.row (pad).publishedSample() != sample.get())
        return std::nullopt;
    // The step is the region and the loop alone, whatever else changed meanwhile.
    auto after = before;
    PadFields region;
    region.region = true;
    copyFields (after, processor.padEdits.capturePadContent (pad), region);
    if (!changedFields (before, after).region)
        return std::nullopt;
    return after;
}

juce::String RegionGesture::pendingStep() const
{
    return stepAfter().has_value() ? juce::String ("Trim") : juce::String();
}

void RegionGesture::endFrom (const void* source, const juce::String& name)
{
    if (isOpenFrom (source))
        end (name);
}

void RegionGesture::drop()
{
    pending = held = false;
    owner = nullptr;
    edit.closed();
    before = {};
    sample = nullptr;
}

void RegionGesture::endIfPaused (double nowMs)
{
    // The pause must be exceeded: after a last move at 1000 ms, a call at 1700 leaves the gesture
    // open and one at 1701 ends it.
    if (pending && !held && nowMs - lastMove > pauseMs)
        end ("Trim");
}

} // namespace tsr
