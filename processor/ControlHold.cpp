/*
 * Compares what a hand took hold of with what its control would act on now. take stores the target
 * and the history's count of hand ends; move refuses to write once either differs, until the hand
 * lets go. end calls release only when the history has not ended the hand first.
 */
#include "ControlHold.h"

#include "EditHistory.h"
#include "TSRProcessor.h"

namespace tsr
{

HeldTarget HeldTarget::of (const TSRProcessor& processor, int row)
{
    const int r = PadTable::clampRow (row);
    HeldTarget target;
    target.pad = r;
    target.sample = processor.padTable.row (r).publishedSample();
    target.bank = r / PadTable::padsPerBank;
    target.selectionChanges = processor.padTable.selectionChanges();
    return target;
}

HeldTarget HeldTarget::carried (const TSRProcessor& processor, int row)
{
    auto target = of (processor, row);
    // With the count fixed at 0, two carried targets of one row stay equal when the selection
    // moves.
    target.selectionChanges = 0;
    return target;
}

HeldTarget HeldTarget::shownBank (const TSRProcessor& processor)
{
    HeldTarget target;
    target.bankChanges = processor.padTable.bankChanges();
    target.bank = processor.padTable.getActiveBank();
    return target;
}

ControlHold::ControlHold (juce::UndoManager& undoManager, std::function<void()> releaseEdit)
    : history (undoManager), release (std::move (releaseEdit))
{
}

void ControlHold::take (const HeldTarget& target)
{
    // Must come before takenAt is refreshed: end compares the old count.
    end (State::free);
    taken = target;
    takenAt = EditHistory::handEnds (history);
    state = State::held;
}

bool ControlHold::move (const HeldTarget& now, const std::function<void()>& write)
{
    if (state == State::held && endedByHistory())
        state = State::ended; // the undo recorded the edit, or the replacement dropped it
    if (state == State::held && !(now == taken))
        end (State::ended);
    if (state == State::ended)
        return false;
    write();
    return true;
}

void ControlHold::letGo()
{
    end (State::free);
    // The hold keeps no sample alive once the hand is off.
    taken = {};
}

bool ControlHold::endedByHistory() const noexcept
{
    return EditHistory::handEnds (history) != takenAt;
}

void ControlHold::end (State next)
{
    // Judged before state changes. state is then set ahead of release, so a call back into the
    // hold cannot release twice.
    const bool releases = state == State::held && !endedByHistory();
    state = next;
    if (releases && release != nullptr)
        release();
}

} // namespace tsr
