#include "ControlHold.h"

#include "TSRProcessor.h"

namespace tsr
{

HeldTarget HeldTarget::of (const TSRProcessor& processor, int row)
{
    const int r = PadTable::clampRow (row);
    return {r, processor.padTable.row (r).publishedSample(), r / PadTable::padsPerBank};
}

ControlHold::ControlHold (juce::UndoManager& history, std::function<void()> releaseEdit)
    : release (std::move (releaseEdit)), edit (
                                             history,
                                             // The hold records nothing of its own: the edit
                                             // its release ends names its own step.
                                             [] { return juce::String(); },
                                             [this]
                                             {
                                                 if (!moving)
                                                     end (State::ended);
                                             },
                                             [this] { state = State::ended; })
{
}

void ControlHold::take (const HeldTarget& target)
{
    end (State::free);
    taken = target;
    state = State::held;
    edit.opened();
}

bool ControlHold::move (const HeldTarget& now, const std::function<void()>& write)
{
    if (state == State::held && !(now == taken))
        end (State::ended);
    if (state == State::ended)
        return false;
    {
        const juce::ScopedValueSetter<bool> own (moving, true);
        write();
    }
    // The write may have recorded what was open before it, and closed the hold with it.
    if (state == State::held)
        edit.opened();
    return true;
}

void ControlHold::letGo()
{
    end (State::free);
}

void ControlHold::end (State next)
{
    // Marked ended before the release runs: the step it records begins in the history, which
    // closes what is open there first.
    const bool wasHeld = state == State::held;
    state = next;
    edit.closed();
    if (wasHeld && release != nullptr)
        release();
}

} // namespace tsr
