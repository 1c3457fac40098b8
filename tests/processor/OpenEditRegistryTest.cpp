// The history's open edits: what is still open outside it is recorded, the one opened first
// first, before any undo, redo or other step, and forgotten without a step when the project is
// replaced; what an undo or a redo would do counts them. Stand-in edits (A, B) record an empty
// step of their own name when closed, unless they changed nothing.
#include "EditFixture.h"

#include <array>
#include <functional>
#include <memory>

namespace
{
using tsr::UndoHistory;
namespace EditHistory = tsr::EditHistory;

class OpenEditRegistry : public tsr::test::EditFixture
{
protected:
    /** An edit that, closed, records a step of its name; dropped, notes that it was. */
    struct StandIn
    {
        StandIn (juce::UndoManager& history, juce::String stepName)
            : name (std::move (stepName)), edit (
                                               history, [this] { return changed ? name : juce::String(); },
                                               [this, &history]
                                               {
                                                   if (!changed)
                                                       return;
                                                   EditHistory::begin (history, name);
                                                   EditHistory::perform (history, EditHistory::emptyStep());
                                               },
                                               [this] { dropped = true; })
        {
        }

        juce::String name;
        bool changed = true;
        bool dropped = false;
        UndoHistory::OpenEdit edit;
    };

    OpenEditRegistry() { EditHistory::clear (history()); }

    juce::UndoManager& history() { return processor->getUndoManager(); }
    juce::String steps() { return history().getUndoDescriptions().joinIntoString ("|"); }

    void earlierStep()
    {
        EditHistory::begin (history(), "Earlier");
        EditHistory::perform (history(), EditHistory::emptyStep());
    }
};

// Whatever comes, A (opened first) is recorded before B, and both before it.
TEST_F (OpenEditRegistry, OpenEditsAreRecordedInTheOrderTheyOpenedBeforeWhatComes)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::UndoManager&)> next;
        const char* steps;
        const char* redo;
    };
    const std::array<Case, 4> cases{{
        {"an undo", [] (juce::UndoManager& h) { EditHistory::undo (h); }, "A|Earlier", "B"},
        {"a redo", [] (juce::UndoManager& h) { EditHistory::redo (h); }, "B|A|Earlier", ""},
        {"another step",
         [] (juce::UndoManager& h)
         {
             EditHistory::begin (h, "Next");
             EditHistory::perform (h, EditHistory::emptyStep());
         },
         "Next|B|A|Earlier", ""},
        {"the editor closing", [] (juce::UndoManager& h) { EditHistory::closeOpenEdits (h); }, "B|A|Earlier", ""},
    }};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditHistory::clear (history());
        earlierStep();
        StandIn a (history(), "A"), b (history(), "B");
        a.edit.opened();
        b.edit.opened();
        a.edit.opened(); // already open: keeps its place
        c.next (history());
        EXPECT_EQ (steps(), juce::String (c.steps));
        EXPECT_EQ (history().getRedoDescription(), juce::String (c.redo));
        EXPECT_FALSE (a.edit.isOpen());
        EXPECT_FALSE (b.edit.isOpen());
    }
}

// Undo takes back the newest open edit that would record a step, and that recording leaves
// nothing to redo; open edits that changed nothing leave both as the history has them. What is
// offered is what happens.
TEST_F (OpenEditRegistry, WhatUndoAndRedoWouldDoCountsTheOpenEdits)
{
    struct Case
    {
        const char* name;
        bool aOpen, aChanged, bOpen, bChanged;
        const char* undo; // "" = nothing to undo
        const char* redo;
    };
    constexpr std::array<Case, 5> cases{{
        {"no open edit", false, false, false, false, "Earlier", "Undone"},
        {"A open", true, true, false, false, "A", ""},
        {"A, then B open", true, true, true, true, "B", ""},
        {"A, then B that changed nothing", true, true, true, false, "A", ""},
        {"A and B that changed nothing", true, false, true, false, "Earlier", "Undone"},
    }};
    for (const auto& c : cases)
        for (const bool redoes : {false, true})
        {
            SCOPED_TRACE (juce::String (c.name) + (redoes ? ", redo" : ", undo"));
            EditHistory::clear (history());
            earlierStep();
            EditHistory::begin (history(), "Undone");
            EditHistory::perform (history(), EditHistory::emptyStep());
            EditHistory::undo (history());
            StandIn a (history(), "A"), b (history(), "B");
            a.changed = c.aChanged;
            b.changed = c.bChanged;
            if (c.aOpen)
                a.edit.opened();
            if (c.bOpen)
                b.edit.opened();

            const auto offer = EditHistory::offer (history());
            EXPECT_EQ (offer.canUndo, juce::String (c.undo).isNotEmpty());
            EXPECT_EQ (offer.undoName, juce::String (c.undo));
            EXPECT_EQ (offer.canRedo, juce::String (c.redo).isNotEmpty());
            EXPECT_EQ (offer.redoName, juce::String (c.redo));

            if (redoes)
            {
                EXPECT_EQ (EditHistory::redo (history()), offer.canRedo);
                if (offer.canRedo)
                {
                    EXPECT_EQ (history().getUndoDescription(), offer.redoName);
                }
            }
            else
            {
                EXPECT_TRUE (EditHistory::undo (history()));
                EXPECT_EQ (history().getRedoDescription(), offer.undoName);
            }
        }
}

// A project replacement forgets every open edit, with no step; an edit closed or gone before
// is not reached.
TEST_F (OpenEditRegistry, AReplacementDropsOpenEditsWithoutAStep)
{
    juce::MemoryBlock empty;
    tsr::TSRProcessor().getStateInformation (empty);
    StandIn a (history(), "A"), closed (history(), "Closed");
    auto gone = std::make_unique<StandIn> (history(), "Gone");
    a.edit.opened();
    closed.edit.opened();
    closed.edit.closed();
    gone->edit.opened();
    gone.reset();

    processor->setStateInformation (empty.getData(), (int)empty.getSize());
    EXPECT_TRUE (a.dropped);
    EXPECT_FALSE (a.edit.isOpen());
    EXPECT_FALSE (closed.dropped);
    EXPECT_FALSE (history().canUndo());
    EditHistory::undo (history());
    EXPECT_FALSE (history().canUndo()) << "nothing is left to record";
}

} // namespace
