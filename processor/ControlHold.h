#pragma once

#include "UndoHistory.h"

#include <functional>

namespace tsr
{

class TSRProcessor;

/** What a held control acts on: a pad (or any row of the pad table), the sample it plays and
    its bank. A control that acts on no pad names what it does act on and leaves the rest as
    they are (-1, null). */
struct HeldTarget
{
    int pad = -1;
    const SampleAsset* sample = nullptr;
    int bank = -1;

    /** A row of the pad table as it is now: its sample and its bank. */
    static HeldTarget of (const TSRProcessor& processor, int row);

    bool operator== (const HeldTarget&) const = default;
};

/** A hand on a control: a jog or the DATA wheel dragged round, a fader, a knob, a flag or a note
    dragged. The control takes hold as the hand presses, naming what it acts on, makes every
    move through the hold, and lets go as the hand does.

    The hold is one of the history's open edits. When an undo, a redo or any other step closes
    it, or the control points at something else at a move (another pad selected, another bank
    shown, another sample opened), the control's edit ends as letting go ends it (release).
    When the project is replaced the hold is dropped and release does not run: the control's
    own edit is dropped with it, and nothing is recorded into the project that came. Either way
    the rest of the hand's movement writes nothing until it lets go and takes hold again: a
    hand that kept writing would move the pad it no longer points at, or open a new edit that
    discards the redo the undo just offered.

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
        control or the hand's hold stands on this target, and says whether it did. A step the
        write itself records (an edit open elsewhere that it ends first) leaves the hold
        standing. */
    bool move (const HeldTarget& now, const std::function<void()>& write);

    /** The hand lets go: its edit ends, if it has not ended already. */
    void letGo();

    /** What the hand took hold of. */
    const HeldTarget& target() const noexcept { return taken; }

private:
    enum class State
    {
        free,
        held,
        ended // the hand is still on the control but its edit has ended
    };

    void end (State next);

    std::function<void()> release;
    HeldTarget taken;
    State state = State::free;
    bool moving = false;
    UndoHistory::OpenEdit edit;
};

} // namespace tsr
