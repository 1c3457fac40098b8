#include "UndoHistory.h"

#include "EditHistory.h"

#include "engine/sample/AssetPool.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tsr
{

UndoHistory::UndoHistory (const AssetPool& assetPool)
    : juce::UndoManager (EditHistory::maxUnits, EditHistory::minTransactions), pool (assetPool)
{
}

UndoHistory::~UndoHistory()
{
    // The steps go with the base class, after this list; they must not find it then.
    for (auto* s : steps)
        s->history = nullptr;
    for (auto* s : pathSteps)
        s->history = nullptr;
    for (auto* e : openEdits)
        e->history = nullptr;
}

UndoHistory::StepSamples::StepSamples (juce::UndoManager& manager, const juce::UndoableAction& owner,
                                       const SampleAsset* first, const SampleAsset* second)
    : history (dynamic_cast<UndoHistory*> (&manager)), step (owner), samples{first, second}
{
    if (history != nullptr)
        history->steps.push_back (this);
}

UndoHistory::StepSamples::~StepSamples()
{
    if (history != nullptr)
        std::erase (history->steps, this);
}

bool UndoHistory::movePath (juce::String& path, const PathMoves& moves)
{
    const auto moved = moves.find (path);
    if (moved == moves.end())
        return false;
    path = moved->second;
    return true;
}

void UndoHistory::moveSampleFile (SampleAsset* sample, const PathMoves& moves)
{
    if (sample == nullptr)
        return;
    if (auto path = sample->file.getFullPathName(); movePath (path, moves))
        sample->file = juce::File (path);
}

UndoHistory::StepPaths::StepPaths (juce::UndoManager& manager, std::function<void (const PathMoves&)> mover)
    : history (dynamic_cast<UndoHistory*> (&manager)), move (std::move (mover))
{
    if (history != nullptr)
        history->pathSteps.push_back (this);
}

UndoHistory::StepPaths::~StepPaths()
{
    if (history != nullptr)
        std::erase (history->pathSteps, this);
}

void UndoHistory::movePaths (const PathMoves& moves)
{
    if (moves.empty())
        return;
    for (auto* s : pathSteps)
        s->move (moves);
}

UndoHistory::OpenEdit::OpenEdit (juce::UndoManager& manager, std::function<juce::String()> stepName,
                                 std::function<void()> closer, std::function<void()> dropper)
    : history (dynamic_cast<UndoHistory*> (&manager)), step (std::move (stepName)),
      close (std::move (closer)), drop (std::move (dropper))
{
}

UndoHistory::OpenEdit::~OpenEdit()
{
    closed();
}

void UndoHistory::OpenEdit::opened()
{
    if (open || history == nullptr)
        return;
    open = true;
    history->openEdits.push_back (this);
}

void UndoHistory::OpenEdit::closed() noexcept
{
    if (std::exchange (open, false) && history != nullptr)
        std::erase (history->openEdits, this);
}

juce::StringArray UndoHistory::openSteps() const
{
    juce::StringArray names;
    for (const auto* edit : openEdits)
        if (const auto name = edit->step(); name.isNotEmpty())
            names.add (name);
    return names;
}

void UndoHistory::closeOpenEdits()
{
    // The steps the edits record begin in this history and would close the edits opened after
    // them first: the order stays the one they opened in.
    if (closingOpenEdits)
        return;
    const juce::ScopedValueSetter<bool> closing (closingOpenEdits, true);
    endOpenEdits (&OpenEdit::close);
}

void UndoHistory::dropOpenEdits()
{
    endHands();
    endOpenEdits (&OpenEdit::drop);
}

void UndoHistory::endOpenEdits (std::function<void()> OpenEdit::*end)
{
    // One ending may end, or even destroy, another: each is looked for again before its turn.
    const auto edits = openEdits;
    for (auto* edit : edits)
        if (std::find (openEdits.begin(), openEdits.end(), edit) != openEdits.end())
        {
            edit->closed();
            (edit->*end)();
        }
}

UndoHistory::Cost UndoHistory::measure() const
{
    struct Holders
    {
        int references = 0;
        bool allOld = true; // every step holding it is an undo step older than the newest one
    };

    // Right after a perform this is the newest transaction, the one being built.
    juce::Array<const juce::UndoableAction*> newest;
    getActionsInCurrentTransaction (newest);
    std::map<const SampleAsset*, Holders> held;
    for (const auto* s : steps)
    {
        const bool old = s->performed && !newest.contains (&s->step);
        for (const auto* sample : s->samples)
        {
            if (sample == nullptr)
                continue;
            auto& h = held[sample];
            ++h.references;
            h.allOld = h.allOld && old;
        }
    }

    Cost cost;
    for (const auto& [sample, h] : held)
    {
        const int cached = pool.holds (sample) ? 1 : 0;
        if (sample->getReferenceCount() > h.references + cached)
            continue; // something besides the history keeps it
        cost.bytes += EditHistory::bytesHeldBy (sample);
        cost.freeable = cost.freeable || h.allOld;
    }
    return cost;
}

size_t UndoHistory::bytesHeldAlone() const
{
    return measure().bytes;
}

int UndoHistory::numTransactions() const
{
    return getUndoDescriptions().size() + getRedoDescriptions().size();
}

void UndoHistory::dropStepsPastBudget()
{
    for (auto cost = measure(); cost.bytes > EditHistory::maxHeldBytes && cost.freeable; cost = measure())
    {
        // JUCE drops the oldest undo steps only as it records one, while the units are over
        // the limit and more transactions than the floor remain: an empty step joining the
        // transaction just built, under a floor of one fewer, drops exactly one. Every step
        // counts at least one unit, and a freeable sample means at least two undo steps.
        const int before = numTransactions();
        setMaxNumberOfStoredUnits (1, before - 1);
        perform (EditHistory::emptyStep().release());
        setMaxNumberOfStoredUnits (EditHistory::maxUnits, EditHistory::minTransactions);
        if (numTransactions() >= before)
            return;
    }
}

} // namespace tsr
