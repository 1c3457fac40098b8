// A record take never spans a project replacement. A project loaded while REC is armed (by the
// standalone on the message thread, or by a host switching preset or project from a thread of
// its own) drops the take of the old project: the take goes on from the loaded pattern, and its
// "Record" step holds only what was recorded into that one. NEW+ ends the take before the new
// project, so its "Record" lies under "New project" and the first Ctrl+Z brings back the whole
// old project, recorded notes included.
#include "EditorTestSupport.h"

#include "support/MessagePump.h"

#include <array>
#include <thread>

namespace
{
using tsr::test::EditorFixture;

class RecordTakeProjects : public EditorFixture
{
protected:
    tsr::PatternStore& currentPattern()
    {
        return processor->sequencerModel.getPattern (processor->sequencerModel.current.load());
    }

    static tsr::NoteEvent noteAt (int start) { return {start, 240, 100, false}; }

    /** The patterns of a processor's project as text. */
    static juce::String sequencerText (tsr::TSRProcessor& p)
    {
        return p.buildStateTree().getChildWithName ("Sequencer").toXmlString();
    }

    /** The project without the editor's own settings, as text. */
    static juce::String projectText (tsr::TSRProcessor& p)
    {
        auto tree = p.buildStateTree();
        tree.removeChild (tree.getChildWithName ("UI"), nullptr);
        return tree.toXmlString();
    }

    void armRec (bool on)
    {
        editor->armRecording (false, on);
        machine.tick();
    }
};

TEST_F (RecordTakeProjects, ALoadedProjectDropsTheTakeOfTheOldOne)
{
    // Another project: pattern 1 holds a note on A05.
    juce::MemoryBlock loaded;
    juce::String loadedPatterns;
    {
        tsr::TSRProcessor other;
        other.sequencerModel.getPattern (0).addEvent (4, noteAt (480));
        other.getStateInformation (loaded);
        loadedPatterns = sequencerText (other);
    }

    struct Case
    {
        const char* name;
        bool fromHostThread;
    };
    constexpr std::array<Case, 2> cases{
        {{"the standalone's load", false}, {"a host's preset, from its own thread", true}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.reset();
        processor = std::make_unique<tsr::TSRProcessor>();
        currentPattern().addEvent (0, noteAt (0));
        open();

        armRec (true);
        currentPattern().addEvent (0, noteAt (960)); // recorded into the old project
        machine.tick();

        if (c.fromHostThread)
        {
            std::thread host ([&]
                              { processor->setStateInformation (loaded.getData(), (int)loaded.getSize()); });
            host.join();
            tsr::test::runPostedMessages();
        }
        else
            processor->setStateInformation (loaded.getData(), (int)loaded.getSize());
        ASSERT_EQ (sequencerText (*processor), loadedPatterns);

        machine.tick(); // REC is still armed
        machine.tick();
        armRec (false);
        EXPECT_FALSE (processor->getUndoManager().canUndo())
            << "nothing was recorded into the loaded project";

        // Armed again: the take holds what is recorded into the loaded project, and only that.
        armRec (true);
        currentPattern().addEvent (8, noteAt (1440));
        machine.tick();
        armRec (false);
        auto& history = processor->getUndoManager();
        EXPECT_EQ (history.getUndoDescriptions().joinIntoString ("|"), "Record");
        history.undo();
        EXPECT_EQ (sequencerText (*processor), loadedPatterns) << "Ctrl+Z leaves the loaded pattern";
    }
}

TEST_F (RecordTakeProjects, NewProjectEndsTheTakeBeforeItself)
{
    currentPattern().addEvent (0, noteAt (0));
    auto& e = open();
    const auto beforeTake = projectText (*processor);

    armRec (true);
    currentPattern().addEvent (1, noteAt (960)); // A02 recorded
    machine.tick();
    const auto beforeNew = projectText (*processor);

    e.pressNewProject();
    auto& overlay = e.getAskOverlay();
    ASSERT_TRUE (overlay.isVisible());
    overlay.getKey (0).onClick(); // KEEP SAMPLES
    ASSERT_TRUE (tsr::test::runPostedMessages());
    machine.tick();
    machine.tick();
    EXPECT_FALSE (currentPattern().hasEvents()) << "the new project's pattern is empty";

    auto& history = processor->getUndoManager();
    EXPECT_EQ (history.getUndoDescriptions().joinIntoString ("|"), "New project|Record");
    history.undo();
    EXPECT_EQ (projectText (*processor), beforeNew) << "one Ctrl+Z brings back the project, take included";
    history.undo();
    EXPECT_EQ (projectText (*processor), beforeTake) << "the next one takes the take back";
}

} // namespace
