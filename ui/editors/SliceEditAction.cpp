/*
 * Carries one slice edit as an undo step that touches just the fields the edit changed. The
 * differing members are found through one member table, and StepSides uses them to decide what put
 * copies into the store. The history may rename the sample key in between, so each put looks the
 * set up by key again.
 */
#include "SliceEditAction.h"

#include "processor/FieldMasks.h"

namespace tsr
{
namespace
{
// Every field of a slice set, in declared order.
const auto sliceMembers = std::make_tuple (
    &SliceSet::start, &SliceSet::end, &SliceSet::markers, &SliceSet::proposedMarkers, &SliceSet::bpm,
    &SliceSet::grid, &SliceSet::sens, &SliceSet::mode, &SliceSet::snapGrid, &SliceSet::snapZero);
} // namespace

SliceFields changedFields (const SliceSet& a, const SliceSet& b)
{
    return {changedMembers (a, b, sliceMembers)};
}

void copyFields (SliceSet& to, const SliceSet& from, const SliceFields& fields)
{
    copyMembers (to, from, fields.members, sliceMembers);
}

} // namespace tsr

namespace tsr::ui
{

// keyPath is declared last and so destroyed first: its callback, which rewrites sampleKey, goes
// before the key does.
SliceEditAction::SliceEditAction (juce::UndoManager& history, SliceStore& s, const juce::String& key,
                                  SliceSet b, SliceSet a, std::function<void()> hook)
    : target (s), sampleKey (key), sides (std::move (b), std::move (a)), onChange (std::move (hook)),
      keyPath (history,
               [this] (const UndoHistory::PathMoves& moves) { UndoHistory::movePath (sampleKey, moves); })
{
}

// Grows with the marker lists, the part without a fixed size: 16 markers before and 17 after give
// 34.
int SliceEditAction::getSizeInUnits()
{
    return (int)(sides.beforeSide().markers.size() + sides.afterSide().markers.size()) + 1;
}

void SliceEditAction::put (bool afterSide)
{
    const bool rewrite = sides.put (
        afterSide,
        [this]
        {
            // The lambda returns by value, so the set is copied before the lock is released.
            const juce::ScopedLock sl (target.getLock());
            return target[sampleKey];
        },
        [this] (const SliceSet& side, const SliceFields& fields)
        {
            const juce::ScopedLock sl (target.getLock());
            copyFields (target[sampleKey], side, fields);
        });
    if (rewrite)
        target.countHistoryWrite (sampleKey);
    // Runs after both locked sections have ended, whether or not the write was counted.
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
