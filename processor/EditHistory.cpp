#include "EditHistory.h"

namespace tsr::EditHistory
{
namespace
{
// A step that changes nothing and holds nothing.
struct EmptyStep : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return 1; }
};
} // namespace

size_t bytesHeldBy (const SampleAsset* asset)
{
    if (asset == nullptr)
        return 0;

    size_t bytes = sizeof (SampleAsset);
    for (const auto& level : asset->mipLevels)
        bytes += (size_t)level.audio.getNumChannels() * (size_t)level.audio.getNumSamples() * sizeof (float);
    for (const auto& level : asset->overview)
        bytes += (level.minimum.size() + level.maximum.size() + level.rms.size()) * sizeof (float);
    bytes += asset->quarterEnvelope.size() * sizeof (float);
    bytes += (asset->onsets.flux.size() + asset->onsets.highFlux.size() + asset->onsets.rms.size()) * sizeof (float);
    bytes += asset->transients.size() * sizeof (int);
    return bytes;
}

int unitsFor (const SampleAsset* a, const SampleAsset* b)
{
    size_t bytes = bytesHeldBy (a);
    if (b != a)
        bytes += bytesHeldBy (b);
    const size_t units = 1 + bytes / bytesPerUnit;
    return (int)std::min (units, (size_t)maxUnits * 4);
}

void clear (juce::UndoManager& history)
{
    history.clearUndoHistory();
    // The branch JUCE keeps aside is replaced whenever an edit discards another one: discard
    // an empty step, so that the empty step is all that stays aside.
    history.beginNewTransaction();
    history.perform (new EmptyStep());
    history.undo();
    history.beginNewTransaction();
    history.perform (new EmptyStep());
    history.clearUndoHistory();
}

void begin (juce::UndoManager& history, const juce::String& name)
{
    history.beginNewTransaction (name);
}

bool perform (juce::UndoManager& history, std::unique_ptr<juce::UndoableAction> action, const juce::String& name)
{
    // JUCE keeps the minimum number of steps whatever they hold; for this one perform the
    // floor yields, so what is over budget goes now.
    history.setMaxNumberOfStoredUnits (maxUnits, 1);
    const bool done = name.isNotEmpty() ? history.perform (action.release(), name) : history.perform (action.release());
    history.setMaxNumberOfStoredUnits (maxUnits, minTransactions);
    return done;
}

} // namespace tsr::EditHistory
