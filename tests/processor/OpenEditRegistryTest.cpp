// The history's open edits: what is still open outside it is recorded, the one opened first
// first, before any undo, redo or other step, and forgotten without a step when the project is
// replaced. Two stand-in edits, A and B, record an empty step of their own name when closed.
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
            : name (std::move (stepName)),
              edit (
                  history,
                  [this, &history]
                  {
                      EditHistory::begin (history, name);
                      EditHistory::perform (history, EditHistory::emptyStep());
                  },
                  [this] { dropped = true; })
        {
        }

        juce::String name;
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
