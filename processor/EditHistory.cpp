/*
 * Wraps a juce::UndoManager so that edits go in through begin and perform and come back through
 * undo and redo. When the manager is an UndoHistory, found by dynamic_cast, open edits, hand ends
 * and the memory budget take part as well. A plain manager works without them.
 */
#include "EditHistory.h"

#include "UndoHistory.h"

namespace tsr::EditHistory
{
namespace
{
// A step that changes nothing and holds nothing.
struct EmptyStep : juce::UndoableAction
{
    // JUCE keeps an action only if perform succeeds, and clears its history when an undo fails.
    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return 1; }
};

// An undo or a redo ends every hand on a control, even one whose edit is no longer open.
void endHands (juce::UndoManager& history)
{
    if (auto* bounded = dynamic_cast<UndoHistory*> (&history))
        bounded->endHands();
}

} // namespace

void closeOpenEdits (juce::UndoManager& history)
{
    if (auto* bounded = dynamic_cast<UndoHistory*> (&history))
        bounded->closeOpenEdits();
}

std::uint64_t handEnds (const juce::UndoManager& history)
{
    const auto* bounded = dynamic_cast<const UndoHistory*> (&history);
    return bounded != nullptr ? bounded->handEnds() : 0;
}

std::unique_ptr<juce::UndoableAction> emptyStep()
{
    return std::make_unique<EmptyStep>();
}

size_t bytesHeldBy (const SampleAsset* asset)
{
    if (asset == nullptr)
        return 0;

    size_t bytes = sizeof (SampleAsset);
    // Widened before multiplying, so long samples do not overflow int: 2 channels of 48000 samples
    // count 384000 bytes.
    for (const auto& level : asset->mipLevels)
        bytes += (size_t)level.audio.getNumChannels() * (size_t)level.audio.getNumSamples() * sizeof (float);
    for (const auto& level : asset->overview)
        bytes += (level.minimum.size() + level.maximum.size() + level.rms.size()) * sizeof (float);
    bytes += asset->quarterEnvelope.size() * sizeof (float);
    bytes += (asset->onsets.flux.size() + asset->onsets.highFlux.size() + asset->onsets.rms.size()) * sizeof (float);
    bytes += asset->transients.size() * sizeof (int);
    return bytes;
}

void clear (juce::UndoManager& history)
{
    history.clearUndoHistory();
    // The branch JUCE keeps aside is replaced whenever an edit discards another one: discard
    // an empty step, so that the empty step is all that stays aside.
    history.beginNewTransaction();
    history.perform (emptyStep().release());
    history.undo();
    // The first step, now undone, is the redo branch that the second one discards.
    history.beginNewTransaction();
    history.perform (emptyStep().release());
    history.clearUndoHistory();
}

void begin (juce::UndoManager& history, const juce::String& name)
{
    // Recorded any later, these edits would not precede the transaction opened here.
    closeOpenEdits (history);
    history.beginNewTransaction (name);
}

bool undo (juce::UndoManager& history)
{
    endHands (history);
    closeOpenEdits (history);
    return history.undo();
}

bool redo (juce::UndoManager& history)
{
    // If this records an edit, the redo branch is gone and redo returns false.
    endHands (history);
    closeOpenEdits (history);
    return history.redo();
}

Offer offer (const juce::UndoManager& history)
{
    const auto* bounded = dynamic_cast<const UndoHistory*> (&history);
    // With "Gain" then "Pan" open, the offer is to undo "Pan", whatever is already recorded.
    if (const auto open = bounded != nullptr ? bounded->openSteps() : juce::StringArray(); !open.isEmpty())
        return {true, open[open.size() - 1], false, {}};
    Offer offer;
    offer.canUndo = history.canUndo();
    offer.canRedo = history.canRedo();
    if (offer.canUndo)
        offer.undoName = history.getUndoDescription();
    if (offer.canRedo)
        offer.redoName = history.getRedoDescription();
    return offer;
}

bool perform (juce::UndoManager& history, std::unique_ptr<juce::UndoableAction> action, const juce::String& name)
{
    // The manager owns the action from here, even if it refuses it. A name only renames the
    // current transaction; begin is what starts a separate one.
    const bool done = name.isNotEmpty() ? history.perform (action.release(), name) : history.perform (action.release());
    if (auto* bounded = dynamic_cast<UndoHistory*> (&history); done && bounded != nullptr)
        bounded->dropStepsPastBudget();
    return done;
}

} // namespace tsr::EditHistory
