#pragma once

#include "engine/sample/SampleAsset.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace tsr
{

class AssetPool;

/** The processor's undo history: JUCE's undo manager with this system's limits (30000 units, at
    least 60 transactions) and a bound on the memory that only its steps keep alive.

    A step that holds samples (the content of a pad or a pool slot, before and after) makes
    them known here for its life through a StepSamples member. A sample costs the history its
    bytes only while nothing but steps keeps it alive: one still on a pad, in a pool slot, on
    the clipboard or in a voice costs nothing, nor does the reference of the asset pool's
    cache, which lets go of whatever nothing else holds; one held by several steps counts once.

    While that cost is over EditHistory::maxHeldBytes, the oldest steps go, below the floor of
    transactions if need be, but only while a sample the history alone holds would go with
    them: samples of the newest transaction, of redo steps or of the redo branch JUCE sets
    aside stay, and the steps before them are not dropped for nothing. So edits that hold no
    sample of their own always keep the floor.

    Message thread only, as every edit. */
class UndoHistory : public juce::UndoManager
{
public:
    explicit UndoHistory (const AssetPool& pool);
    ~UndoHistory() override;

    /** The samples of one step, known to the history while the step lives. A member of the
        step, built after the records whose references it names; the step tells it on
        perform and undo which side of the history it is on. With a plain undo manager it
        does nothing. */
    class StepSamples
    {
    public:
        StepSamples (juce::UndoManager& history, const juce::UndoableAction& step, const SampleAsset* first,
                     const SampleAsset* second);
        ~StepSamples();

        void setPerformed (bool isPerformed) noexcept { performed = isPerformed; }

        /** The samples the step's records name now: a step that kept what its undo or redo
            replaced may hold others than it was built with. */
        void setSamples (const SampleAsset* first, const SampleAsset* second) noexcept
        {
            samples = {first, second};
        }

    private:
        friend class UndoHistory;

        UndoHistory* history;
        const juce::UndoableAction& step;
        std::array<const SampleAsset*, 2> samples; // one counted reference each
        bool performed = false;

        JUCE_DECLARE_NON_COPYABLE (StepSamples)
    };

    /** Sample files the project has moved (COLLECT): each old full path with the new one. */
    using PathMoves = std::map<juce::String, juce::String>;

    /** Sets path to where moves sends it; true when it moved. */
    static bool movePath (juce::String& path, const PathMoves& moves);

    /** The same for the file a sample was read from; null is left alone. */
    static void moveSampleFile (SampleAsset* sample, const PathMoves& moves);

    /** The file paths one step names (a pad's or slot's files, a slice set's key), known to the
        history for the step's life so that files the project moves later are named where they
        are now whenever the step is undone or redone. A member of the step, given what moves
        its paths. With a plain undo manager it does nothing. */
    class StepPaths
    {
    public:
        StepPaths (juce::UndoManager& history, std::function<void (const PathMoves&)> move);
        ~StepPaths();

    private:
        friend class UndoHistory;

        UndoHistory* history;
        std::function<void (const PathMoves&)> move;

        JUCE_DECLARE_NON_COPYABLE (StepPaths)
    };

    /** Moves the paths of every step that lives: undo and redo steps and the redo branch set
        aside alike. */
    void movePaths (const PathMoves& moves);

    /** An edit still open outside the history: a gesture or a run of changes that becomes a
        step only when it ends, at a pause or when a hand lets go (a region moved live, a note
        grid drag or velocity run, a marker moved by the DATA wheel, a record take). Its owner
        keeps one for its life and says when the edit opens and when it has closed; the history
        knows the edits open now and in which order they opened.

        Every open edit is closed (its step recorded) before another step begins and before an
        undo or a redo (EditHistory), so no step lands inside one and no undo reaches past one.
        A hand still on the control goes on in an edit of its own after another step, and
        writes nothing more after an undo or a redo until it lets go (handEnds). When the
        project is replaced every open edit is dropped: no step, and nothing of it written into
        the project that came. */
    class OpenEdit
    {
    public:
        /** step names the step that close would record now, empty when it would record none
            (nothing changed); it changes nothing. close records the edit's step; drop forgets
            it. Each of these two runs only while the edit is open, after it has been marked
            closed. With a plain undo manager it does nothing. */
        OpenEdit (juce::UndoManager& history, std::function<juce::String()> step, std::function<void()> close,
                  std::function<void()> drop);
        ~OpenEdit();

        /** The edit has begun; nothing when it is open already. */
        void opened();
        /** The edit has ended, whoever ended it. */
        void closed() noexcept;
        bool isOpen() const noexcept { return open; }

    private:
        friend class UndoHistory;

        UndoHistory* history;
        bool open = false;
        std::function<juce::String()> step;
        std::function<void()> close, drop;

        JUCE_DECLARE_NON_COPYABLE (OpenEdit)
    };

    /** The names of the steps closeOpenEdits would record now, in the order it would record
        them: the open edits that would record none are left out. */
    juce::StringArray openSteps() const;

    /** Records every open edit, the one opened first first, so each is the step before the
        next one's. */
    void closeOpenEdits();

    /** Forgets every open edit without a step (the project is being replaced). */
    void dropOpenEdits();

    /** How many times every hand on a control has been ended: each undo, each redo and each
        project replaced counts one. Any other step leaves the count, and the hands, as they
        are (ControlHold). */
    std::uint64_t handEnds() const noexcept { return endsOfHands; }

    /** An undo or a redo is about to be taken: every hand's edit ends with it. */
    void endHands() noexcept { ++endsOfHands; }

    /** Bytes of the samples that nothing but the history keeps alive. */
    size_t bytesHeldAlone() const;

    /** Drops the oldest steps while bytesHeldAlone is over the budget and dropping them can
        lower it. */
    void dropStepsPastBudget();

private:
    struct Cost
    {
        size_t bytes = 0;
        bool freeable = false; // some of it goes when old undo steps go
    };

    /** Marks every open edit closed, the one opened first first, and runs its close or drop. */
    void endOpenEdits (std::function<void()> OpenEdit::*end);

    Cost measure() const;
    int numTransactions() const;

    const AssetPool& pool;
    std::vector<StepSamples*> steps;
    std::vector<StepPaths*> pathSteps;
    std::vector<OpenEdit*> openEdits; // in the order they opened
    bool closingOpenEdits = false;
    std::uint64_t endsOfHands = 0;

    JUCE_DECLARE_NON_COPYABLE (UndoHistory)
};

} // namespace tsr
