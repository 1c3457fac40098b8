#include "SliceEditAction.h"

namespace tsr::ui
{

SliceEditAction::SliceEditAction (SliceStore& s, const juce::String& key, SliceSet b, SliceSet a,
                                  std::function<void()> hook)
    : target (s), sampleKey (key), before (std::move (b)), after (std::move (a)), onChange (std::move (hook))
{
}

bool SliceEditAction::perform()
{
    store (after);
    return true;
}

bool SliceEditAction::undo()
{
    store (before);
    return true;
}

int SliceEditAction::getSizeInUnits()
{
    return (int)(before.markers.size() + after.markers.size()) + 1;
}

void SliceEditAction::store (const SliceSet& set)
{
    {
        const juce::ScopedLock sl (target.getLock());
        target[sampleKey] = set;
    }
    if (onChange != nullptr)
        onChange();
}

bool sameSliceSet (const SliceSet& a, const SliceSet& b) noexcept
{
    return a.start == b.start && a.end == b.end && a.markers == b.markers &&
           a.proposedMarkers == b.proposedMarkers && a.bpm == b.bpm && a.grid == b.grid && a.sens == b.sens &&
           a.mode == b.mode && a.snapGrid == b.snapGrid && a.snapZero == b.snapZero;
}

} // namespace tsr::ui
