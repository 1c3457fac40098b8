/*
 * Takes snapshots of a pattern's lanes, writes them back, and turns a finished edit into an undo
 * step. The caller captures first, changes the pattern, then commits; the commit captures the same
 * lanes again and compares. SeqEditAction goes through the same capture and apply functions to
 * undo and redo.
 */
#include "SequenceEdits.h"

#include "EditHistory.h"
#include "SeqEditAction.h"
#include "TSRProcessor.h"

#include <algorithm>

namespace tsr
{

SeqSnapshot SequenceEdits::captureSequence (const std::vector<int>& pads, int pattern) const
{
    auto& model = processor.sequencerModel;
    SeqSnapshot snapshot;
    // A negative pattern becomes the current one and one past the end becomes the last, so the
    // snapshot carries a real index and a later commit looks at the same pattern even after the
    // selection moves.
    snapshot.pattern = pattern < 0 ? std::max (0, (int)model.current.load()) : std::min (pattern, SequencerModel::numPatterns - 1);
    snapshot.wholePattern = pads.empty();
    snapshot.bars = 1;

    const auto* store = model.publishedPattern (snapshot.pattern);
    // A pattern without a published store reads as empty, with one bar.
    if (store == nullptr)
        return snapshot;

    snapshot.bars = store->bars.load();
    if (snapshot.wholePattern)
    {
        // Empty lanes can stay out because a whole pattern counts unlisted lanes as empty.
        for (int lane = 0; lane < PadTable::numPads; ++lane)
            if (store->laneCount (lane) > 0)
                snapshot.lanes.push_back ({lane, store->laneWords (lane)});
    }
    else
    {
        for (const int pad : pads)
            if (pad >= 0 && pad < PadTable::numPads)
                snapshot.lanes.push_back ({pad, store->laneWords (pad)});
    }
    return snapshot;
}

void SequenceEdits::applySequence (const SeqSnapshot& snapshot)
{
    applySequence (snapshot, allFields (snapshot));
}

void SequenceEdits::applySequence (const SeqSnapshot& snapshot, const SeqFields& fields)
{
    auto& model = processor.sequencerModel;
    const int pattern = std::clamp (snapshot.pattern, 0, SequencerModel::numPatterns - 1);
    auto& store = model.getPattern (pattern);
    if (fields.bars)
        store.bars.exchange (std::clamp (snapshot.bars, 1, 999));
    for (const int pad : fields.lanes)
        store.setLaneWords (pad, snapshot.wordsOf (pad));

    if (model.current.load() != pattern)
        model.selectPattern (pattern, !processor.samplerEngine.playing.load());
    processor.sendChangeMessage();
}

bool SequenceEdits::commitSequenceEdit (const SeqSnapshot& before, const juce::String& name, bool open)
{
    auto present = presentOf (before);
    // Compared before begin, so an edit that changed nothing opens no transaction.
    if (before.sameContent (present))
        return false;

    if (open)
        EditHistory::begin (processor.getUndoManager(), name);
    return EditHistory::perform (processor.getUndoManager(),
                                 std::make_unique<SeqEditAction> (processor, before, std::move (present)), name);
}

bool SequenceEdits::changedSince (const SeqSnapshot& before) const
{
    return !before.sameContent (presentOf (before));
}

SeqSnapshot SequenceEdits::presentOf (const SeqSnapshot& before) const
{
    // An empty list asks for the whole pattern. Passing the pads a whole snapshot lists would miss
    // lanes filled since and clear the flag, so sameContent could not match.
    return captureSequence (before.wholePattern ? std::vector<int>() : before.lanePads(), before.pattern);
}

} // namespace tsr
