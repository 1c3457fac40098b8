#pragma once

#include "UndoHistory.h"

#include <cstdint>
#include <functional>

namespace tsr
{

class TSRProcessor;

/** What a held control acts on: a pad (or any row of the pad table), the sample it plays and
    its bank. A control that acts on no pad names what it does act on and leaves the rest as
    they are (-1, null, 0).

    The same target is the same one, not one equal to it now: the sample is held by a counted
    reference, so no later sample can come at its address while a hand holds it, and a
    selection or a bank shown is named with the count of its changes, so one that went
    elsewhere and came back between two moves is another. */
struct HeldTarget
{
    int pad = -1;
    SampleAsset::Ptr sample;
    int bank = -1;
    std::uint32_t selectionChanges = 0; // of the selected pad, when the control acts on it
    std::uint32_t bankChanges = 0;      // of the bank shown, when the control acts on it

    /** A row of the pad table as it is now: its sample and its bank, with the count of the
        selected pad's changes (the pad controls act on the selected pad). */
    static HeldTarget of (const TSRProcessor& processor, int row);

    /** A row as a drag carries it: the row itself, whichever pad is selected meanwhile. */
    static HeldTarget carried (const TSRProcessor& processor, int row);

    /** The bank shown now, as a control on the bank shown names it. */
    static HeldTarget shownBank (const TSRProcessor& processor);

    bool operator== (const HeldTarget&) const = default;
};

/** A hand on a control: a jog or the DATA wheel dragged round, a fader, a knob, a flag or a note
    dragged. The control takes hold as the hand presses, naming what it acts on, makes every
    move through the hold, and lets go as the hand does.

    The hand's edit ends, and the rest of its movement writes nothing until it lets go and takes
    hold again, only when:
    - an undo or a redo is taken: the control's edit, an open edit of the history, was recorded
      before it and the undo may have taken it back; a hand writing on would open a new edit
      that discards the redo just offered;
    - the project is replaced: the control's edit was dropped with the old project, and nothing
      of it goes into the project that came;
    - what the control acts on changes (another pad selected, another bank shown, another
      sample opened): the control's edit ends at the next move as letting go ends it (release),
      and the hand writes neither what it took nor what it points at now.
    Any other step (a burst's or a run's pause, a finished load, another control's edit) records
    what was open and leaves the hand on its control: a control whose moves are no step writes
    on, and one whose moves make an edit opens a new edit on the same target at its next move.

    Message thread only. */
class ControlHold
{
public:
    /** release ends the control's edit as a hand letting go does; null when its moves open no
        edit of their own. */
    ControlHold (juce::UndoManager& history, std::function<void()> release);

    /** The hand takes hold of the control acting on target (a hold still standing ends first,
        as letting go ends it). */
    void take (const HeldTarget& target);

    /** A move of the control, given what it would act on now: writes when no hand is on the
        control or the hand's hold stands on this target, and says whether it did. */
    bool move (const HeldTarget& now, const std::function<void()>& write);

    /** The hand lets go: its edit ends, if it has not ended already. */
    void letGo();

    /** What the hand took hold of; nothing once it has let go. */
    const HeldTarget& target() const noexcept { return taken; }

private:
    enum class State
    {
        free,
        held,
        ended // the hand is still on the control but its edit has ended
    };

    /** An undo, a redo or a replaced project has come since the hand took hold. */
    bool endedByHistory() const noexcept;
    void end (State next);

    const juce::UndoManager& history;
    std::function<void()> release;
    HeldTarget taken;
    std::uint64_t takenAt = 0; // the history's count of hand ends at the take
    State state = State::free;
};

} // namespace tsr
