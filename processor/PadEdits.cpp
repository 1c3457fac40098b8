/*
 * Turns edits of a pad into content records and writes such records back to the pad table. An edit
 * captures the pad, builds the content it should have and hands both to recordPadChange, whose
 * undo step comes back through applyPadContent. A change that involves the sample goes on to
 * writeSample, which also deals with loads in flight. Colour, bank and tempo factor edits write
 * straight to the model without a step, and playing goes to the engine as queued commands.
 */
#include "PadEdits.h"

#include "EditHistory.h"
#include "PadContentAction.h"
#include "TSRProcessor.h"

namespace tsr
{
namespace
{
// The region and loop a pad's record keeps for when it has no sample (a missing file, a load).
void rememberRegion (PadRecord& record, const PadContent& content)
{
    // The callers hold the table's lock.
    record.savedRegionStart = content.regionStart;
    record.savedRegionEnd = content.regionEnd;
    record.savedLoopStart = content.loopStart;
    record.savedLoopEnd = content.loopEnd;
}
} // namespace

PadContent PadEdits::capturePadContent (int pad) const
{
    const int p = PadTable::clampPad (pad);
    auto& table = processor.padTable;
    PadContent c;
    // Asked once and used for both branches below, so the region and loop come from exactly one
    // place, the record or the row.
    const bool loaded = table.hasSample (p);
    {
        const juce::ScopedLock sl (table.getLock());
        const auto& record = table.pad (p);
        c.asset = record.asset;
        c.filePath = record.filePath;
        c.label = record.label;
        c.samplePath = record.samplePath;
        c.slice = record.slice;
        c.state = record.state;
        c.colour = record.colour;
        if (!loaded)
        {
            // A missing or loading file keeps its region in the record; an undo must not
            // lose it.
            c.regionStart = record.savedRegionStart;
            c.regionEnd = record.savedRegionEnd;
            c.loopStart = record.savedLoopStart;
            c.loopEnd = record.savedLoopEnd;
        }
    }
    // The row is read after the lock is released; its order, region and loop are atomics.
    const auto& row = table.row (p);
    row.copyValues (c.params);
    c.order = row.chainOrder.load();
    if (loaded)
    {
        c.regionStart = row.regionStart.load();
        c.regionEnd = row.regionEnd.load();
        c.loopStart = row.loopStart.load();
        c.loopEnd = row.loopEnd.load();
    }
    return c;
}

void PadEdits::applyPadContent (int pad, const PadContent& content, const PadFields& fields)
{
    const int p = PadTable::clampPad (pad);
    if (fields.sample)
    {
        // writeSample writes label and region along with the sample, so it needs a complete
        // content. Fields the step does not name are filled from the pad as it is now and thus
        // come out unchanged.
        auto merged = capturePadContent (p);
        copyFields (merged, content, fields);
        writeSample (p, merged);
    }
    else
    {
        auto& table = processor.padTable;
        // The row takes a region only while the pad has a sample; the record below remembers it
        // either way, for a later load.
        if (fields.region && table.hasSample (p))
        {
            table.setRegion (p, content.regionStart, content.regionEnd);
            table.setLoop (p, content.loopStart, content.loopEnd);
        }
        const juce::ScopedLock sl (table.getLock());
        auto& record = table.pad (p);
        if (fields.label)
            record.label = content.label;
        if (fields.region)
            rememberRegion (record, content);
    }

    auto& table = processor.padTable;
    // Parameters outside the mask keep their present values, so undoing one change leaves later
    // moves of other parameters alone.
    for (int i = 0; i < numPadParams; ++i)
        if (fields.params[(size_t)i])
            table.setParam (p, i, content.params[(size_t)i]);
    if (fields.order)
        table.row (p).chainOrder.exchange (content.order);
    if (fields.colour)
    {
        const juce::ScopedLock sl (table.getLock());
        table.pad (p).colour = content.colour;
    }
    processor.sendChangeMessage();
}

// Writes sample, files, label, slice, state, region and loop, all from content; parameters, order
// and colour are left to applyPadContent. The lock is released before the new load starts.
void PadEdits::writeSample (int p, const PadContent& content)
{
    auto& table = processor.padTable;
    // The content chosen now has the last word over any load still in flight for the pad.
    processor.padLoader.supersedeLoad (p);
    // A pad that was loading when the step took it comes back loading, so its load starts
    // again, as a pool slot's does; without a file to load it shows as missing instead.
    const bool reload = content.asset == nullptr && content.state == LoadState::loading;
    const bool canReload = reload && juce::File::isAbsolutePath (content.filePath);

    // Tune and tempo factor go onto the sample before the table names it, so it is not played with
    // stale ones.
    if (content.asset != nullptr)
        applySampleSettings (*content.asset);
    table.setPadSample (p, content.asset, content.regionStart, content.regionEnd);
    if (content.asset != nullptr)
    {
        table.setLoop (p, content.loopStart, content.loopEnd);
        // The engine keeps every sample a row names from here on.
        const auto error = processor.samplerEngine.ensurePadChains (p);
        if (error.isNotEmpty())
            processor.setStatus (error, StatusLine::warning);
    }

    {
        const juce::ScopedLock sl (table.getLock());
        auto& record = table.pad (p);
        record.filePath = content.filePath;
        record.label = content.label;
        record.samplePath = content.samplePath;
        record.slice = content.slice;
        // A content with a sample is loaded whatever its state says. One that was loading with an
        // empty path becomes fileMissing, while with an absolute path it stays loading until the
        // load below ends.
        record.state = content.asset != nullptr ? (int)LoadState::loaded
                       : reload && !canReload   ? (int)LoadState::fileMissing
                                                : content.state;
        // Has to happen before loadAndAssign, since assignAssetToPad takes the region and loop
        // from the record when the file arrives.
        rememberRegion (record, content);
    }
    if (canReload)
        processor.padLoader.loadAndAssign (p, juce::File (content.filePath));
}

void PadEdits::putPadContent (int pad, PadContent after, const juce::String& name, bool open)
{
    // The "before" side is the pad at this moment. If it was still loading, undo brings it back in
    // that state and its load starts again.
    recordPadChange (pad, capturePadContent (pad), std::move (after), name, open);
}

void PadEdits::recordPadChange (int pad, PadContent before, PadContent after, const juce::String& name,
                                bool open)
{
    // Without open, no transaction is begun here, so the caller can join several changes under one
    // it has begun.
    if (open)
        EditHistory::begin (processor.getUndoManager(), name);
    auto action = std::make_unique<PadContentAction> (processor, pad, std::move (before), std::move (after));
    EditHistory::perform (processor.getUndoManager(), std::move (action), name);
}

PadContent PadEdits::sampleContent (int pad, SampleAsset::Ptr asset, int start, int end, int slice) const
{
    // Starting from the emptied pad clears the label and old paths but keeps parameters, order and
    // colour, also when asset is null.
    auto after = capturePadContent (pad).withoutSample();
    after.slice = slice;
    if (asset != nullptr)
    {
        after.filePath = after.samplePath = asset->file.getFullPathName();
        after.state = LoadState::loaded;
        after.regionStart = start;
        // Start 0 and end 0 with a length of 48000 give the region [0, 48000).
        after.regionEnd = end > start ? end : asset->length;
        after.loopStart = after.regionStart;
        after.loopEnd = after.regionEnd;
        // Moved last, because the path and length above are read through it.
        after.asset = std::move (asset);
    }
    return after;
}

void PadEdits::setPadSample (int pad, SampleAsset::Ptr asset, int start, int end, int slice,
                             const juce::String& name, bool open)
{
    putPadContent (pad, sampleContent (pad, std::move (asset), start, end, slice), name, open);
}

void PadEdits::clearPad (int pad)
{
    const int p = PadTable::clampPad (pad);
    // A file still on its way would otherwise land on the pad after it was cleared.
    processor.padLoader.supersedeLoad (p);
    putPadContent (p, capturePadContent (p).withoutSample(), "Clear pad", true);

    EngineCommand release;
    release.kind = EngineCommand::releasePad;
    release.pad = p;
    processor.samplerEngine.pushCommand (release);
}

void PadEdits::copySoundToPad (int sourcePad, int targetPad)
{
    const int source = PadTable::clampPad (sourcePad);
    const int target = PadTable::clampPad (targetPad);
    const auto sound = capturePadContent (source);
    // Copying a pad onto itself or from a pad without a sample leaves no undo step.
    if (source == target || sound.asset == nullptr)
        return;

    // The sound is the sample with its region, parameters and effect order; the target keeps
    // its own label and colour.
    auto after = capturePadContent (target);
    PadFields copied;
    // The sample flag brings the file paths, slice and load state too. The colour flag stays off,
    // so the target's colour is kept.
    copied.sample = copied.region = copied.order = true;
    copied.params.set();
    copyFields (after, sound, copied);
    after.label = {};
    processor.padLoader.supersedeLoad (target);
    putPadContent (target, std::move (after), "Copy sound to pad", true);

    processor.setStatus ("Sound of " + padCode (source) + " copied to " + padCode (target), StatusLine::normal);
    processor.sendChangeMessage();
}

void PadEdits::copyPad (int pad)
{
    const int p = PadTable::clampPad (pad);
    padClipboard.valid = true;
    // A snapshot: later edits of the source pad do not reach it, and it holds a reference to the
    // sample. An empty pad is a valid copy too, and pasting it empties the target.
    padClipboard.content = capturePadContent (p);
    processor.setStatus ("Copied " + padCode (p), StatusLine::normal);
}

void PadEdits::pastePad (int pad)
{
    if (!padClipboard.valid)
        return;

    const int p = PadTable::clampPad (pad);
    processor.padLoader.supersedeLoad (p);
    // The whole content is pasted, label and colour included. If the pad was copied while loading,
    // the paste starts a load of its own for this pad.
    putPadContent (p, padClipboard.content, "Paste pad", true);
    processor.setStatus ("Pasted into " + padCode (p), StatusLine::normal);
    processor.sendChangeMessage();
}

void PadEdits::setPadColour (int pad, juce::uint32 argb)
{
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        // A colour with zero alpha means the default and is stored as 0; any other is made opaque,
        // so 0x80ff0000 becomes 0xffff0000.
        processor.padTable.pad (pad).colour = argb < 0x01000000u ? 0u : (argb | 0xff000000u);
    }
    processor.sendChangeMessage();
}

bool PadEdits::addBank()
{
    auto& table = processor.padTable;
    const int n = table.getNumBanks();
    const bool added = n < PadTable::maxBanks;
    if (added)
    {
        table.setNumBanks (n + 1);
        // n is the count before the addition and so the index of the new bank: with one bank
        // present, 'A' + 1 names it B.
        processor.setStatus ("Bank " + juce::String::charToString ((juce::juce_wchar)('A' + n)) + " created",
                             StatusLine::normal);
    }
    else
    {
        processor.setStatus ("Maximum number of banks reached.", StatusLine::warning);
    }
    processor.sendChangeMessage();
    return added;
}

void PadEdits::applySampleSettings (SampleAsset& asset)
{
    const auto key = sampleKey (asset);
    const auto [semitones, cents] = processor.sliceStore.tuneFor (key);
    // Tune is in semitones with cents as the fraction: 2 semitones and 50 cents give 2.5.
    asset.tune.store (semitones + cents / 100.0f);
    const auto factor = processor.sliceStore.bpmFactors.find (key);
    // A key without a factor, or with one that is not positive, plays at 1.
    asset.tempoFactor.store (factor != processor.sliceStore.bpmFactors.end() && factor->second > 0.0f ? factor->second
                                                                                                        : 1.0f);
}

void PadEdits::setSampleBpmFactor (SampleAsset* asset, float factor)
{
    if (asset == nullptr)
        return;
    // Stored under the sample's key, so applySampleSettings finds it when the sample is next put
    // on a pad; the line below changes the sample in use at once.
    processor.sliceStore.setBpmFactor (sampleKey (*asset), factor);
    asset->tempoFactor.store (factor > 0.0f ? factor : 1.0f);
    processor.sendChangeMessage();
}

bool PadEdits::padNoteOn (int pad, float velocity, int source)
{
    EngineCommand command;
    command.kind = EngineCommand::noteOn;
    command.pad = PadTable::clampPad (pad);
    command.velocity = velocity;
    command.source = source;
    return processor.samplerEngine.pushCommand (command);
}

bool PadEdits::padNoteOff (int pad, int source)
{
    EngineCommand command;
    command.kind = EngineCommand::noteOff;
    command.pad = PadTable::clampPad (pad);
    command.source = source;
    return processor.samplerEngine.pushCommand (command);
}

bool PadEdits::auditionSample (SampleAsset::Ptr asset, int start, int end)
{
    if (asset == nullptr)
        return false;
    // The pool holds the sample the command names, like any other.
    processor.assetPool.addAsset (asset);
    EngineCommand command;
    command.kind = EngineCommand::auditionStart;
    // A bare pointer that adds no reference of its own, so the sample has to be in the pool before
    // the command is queued.
    command.asset = asset.get();
    command.start = start;
    command.end = end;
    return processor.samplerEngine.pushCommand (command);
}

} // namespace tsr
