#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>

namespace tsr
{

/** The two sides of one undo step and the rule every step of the history follows.

    A step writes only the fields its own edit changed: those in which its before and after
    records differ. Whatever else happened to the model since (a setting, a file COLLECT moved,
    a MIDI binding learned) stays where it is when the step is undone or redone.

    Each time a side is written, the other side takes the values those fields held just before:
    what an undo replaced is what the redo gives back, and the other way round. So an undo
    followed by a redo leaves the model exactly as it was, even when something outside the
    history changed the step's fields in between. The first perform is the edit itself: the
    caller's before is what it replaced, so it is kept as it is.

    A record type provides, found by argument-dependent lookup:
      Fields changedFields (const Record& a, const Record& b)  the fields in which a and b differ
      void copyFields (Record& to, const Record& from, const Fields&)  those fields of from into to
    A step passes put() what reads the model's record now and what writes the given fields of a
    record into the model. */
template <typename Record, typename Fields>
class StepSides
{
public:
    StepSides (Record beforeEdit, Record afterEdit)
        : fields (changedFields (beforeEdit, afterEdit)), before (std::move (beforeEdit)),
          after (std::move (afterEdit))
    {
    }

    /** For a step whose fields are known before its edit has run. */
    StepSides (Record beforeEdit, Record afterEdit, Fields written)
        : fields (std::move (written)), before (std::move (beforeEdit)), after (std::move (afterEdit))
    {
    }

    /** Writes the after side (perform, redo) or the before side (undo); true for an undo or
        a redo, false for the first perform, the edit itself. */
    template <typename Read, typename Write>
    bool put (bool afterSide, Read&& read, Write&& write)
    {
        auto& side = afterSide ? after : before;
        auto& other = afterSide ? before : after;
        const bool rewrite = !afterSide || performed;
        if (rewrite)
            copyFields (other, read(), fields);
        performed = true;
        write (std::as_const (side), std::as_const (fields));
        return rewrite;
    }

    /** Applies change to both sides alike: for what moved outside the history and must be
        named where it is now by whichever side is written next (a file COLLECT copied). */
    template <typename Change>
    void changeBothSides (Change&& change)
    {
        change (before);
        change (after);
    }

    const Fields& changed() const noexcept { return fields; }
    const Record& beforeSide() const noexcept { return before; }
    const Record& afterSide() const noexcept { return after; }

private:
    Fields fields;
    Record before;
    Record after;
    bool performed = false;
};

/** An undo step whose perform (the edit, then each redo) and undo each write one of its
    sides. Steps are never merged: every one stays its own. */
class SidedAction : public juce::UndoableAction
{
public:
    bool perform() override
    {
        put (true);
        return true;
    }

    bool undo() override
    {
        put (false);
        return true;
    }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction*) override { return nullptr; }

protected:
    virtual void put (bool afterSide) = 0;
};

} // namespace tsr
