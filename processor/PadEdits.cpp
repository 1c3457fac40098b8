#include "PadEdits.h"

#include "EditHistory.h"
#include "PadContentAction.h"
#include "TSRProcessor.h"

namespace tsr
{

PadContent PadEdits::capturePadContent (int pad) const
{
    const int p = PadTable::clampPad (pad);
    auto& table = processor.padTable;
    PadContent c;
    {
        const juce::ScopedLock sl (table.getLock());
        const auto& record = table.pad (p);
        c.asset = record.asset;
        c.filePath = record.filePath;
        c.label = record.label;
        c.samplePath = record.samplePath;
        c.slice = record.slice;
        c.state = record.state;
        if (!table.hasSample (p))
        {
            // A missing or loading file keeps its region in the record; an undo must not
            // lose it.
            c.regionStart = record.savedRegionStart;
            c.regionEnd = record.savedRegionEnd;
            c.loopStart = record.savedLoopStart;
            c.loopEnd = record.savedLoopEnd;
            return c;
        }
    }
    const auto& row = table.row (p);
    c.regionStart = row.regionStart.load();
    c.regionEnd = row.regionEnd.load();
    c.loopStart = row.loopStart.load();
    c.loopEnd = row.loopEnd.load();
    return c;
}

void PadEdits::applyPadContent (int pad, const PadContent& content)
{
    const int p = PadTable::clampPad (pad);
    auto& table = processor.padTable;
    // The content chosen now has the last word over any load still in flight for the pad.
    processor.padLoader.supersedeLoad (p);
    // A pad that was loading when the step took it comes back loading, so its load starts
    // again, as a pool slot's does; without a file to load it shows as missing instead.
    const bool reload = content.asset == nullptr && content.state == LoadState::loading;
    const bool canReload = reload && juce::File::isAbsolutePath (content.filePath);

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
        record.state = content.asset != nullptr ? (int)LoadState::loaded
                       : reload && !canReload   ? (int)LoadState::fileMissing
                                                : content.state;
        record.savedRegionStart = content.regionStart;
        record.savedRegionEnd = content.regionEnd;
        record.savedLoopStart = content.loopStart;
        record.savedLoopEnd = content.loopEnd;
    }
    if (canReload)
        processor.padLoader.loadAndAssign (p, juce::File (content.filePath));
    processor.sendChangeMessage();
}

void PadEdits::performContent (int pad, PadContent after, const juce::String& name)
{
    auto action = std::make_unique<PadContentAction> (processor, pad, capturePadContent (pad), std::move (after));
    EditHistory::perform (processor.getUndoManager(), std::move (action), name);
}

void PadEdits::setPadSample (int pad, SampleAsset::Ptr asset, int start, int end, int slice,
                             const juce::String& name, bool open)
{
    PadContent after;
    after.slice = slice;
    if (asset != nullptr)
    {
        after.filePath = after.samplePath = asset->file.getFullPathName();
        after.state = LoadState::loaded;
        after.regionStart = start;
        after.regionEnd = end > start ? end : asset->length;
        after.loopStart = after.regionStart;
        after.loopEnd = after.regionEnd;
        after.asset = std::move (asset);
    }
    if (open)
        EditHistory::begin (processor.getUndoManager(), name);
    performContent (pad, std::move (after), name);
}

void PadEdits::clearPad (int pad)
{
    const int p = PadTable::clampPad (pad);
    processor.padLoader.supersedeLoad (p);
    EditHistory::begin (processor.getUndoManager(), "Clear pad");
    performContent (p, PadContent(), "Clear pad");

    EngineCommand release;
    release.kind = EngineCommand::releasePad;
    release.pad = p;
    processor.samplerEngine.pushCommand (release);
}

void PadEdits::copyRow (const std::array<float, numPadParams>& values, std::uint64_t order, int toPad)
{
    auto& table = processor.padTable;
    for (int i = 0; i < numPadParams; ++i)
        table.setParam (toPad, i, values[(size_t)i]);
    table.row (toPad).chainOrder.exchange (order);
}

void PadEdits::copySoundToPad (int sourcePad, int targetPad)
{
    const int source = PadTable::clampPad (sourcePad);
    const int target = PadTable::clampPad (targetPad);
    auto content = capturePadContent (source);
    if (source == target || content.asset == nullptr)
        return;

    content.label = {};
    processor.padLoader.supersedeLoad (target);
    EditHistory::begin (processor.getUndoManager(), "Copy sound to pad");
    performContent (target, std::move (content), "Copy sound to pad");

    std::array<float, numPadParams> values{};
    processor.padTable.row (source).copyValues (values);
    copyRow (values, processor.padTable.row (source).chainOrder.load(), target);

    processor.setStatus ("Sound of " + padCode (source) + " copied to " + padCode (target), StatusLine::normal);
    processor.sendChangeMessage();
}

void PadEdits::copyPad (int pad)
{
    const int p = PadTable::clampPad (pad);
    auto& table = processor.padTable;
    padClipboard.valid = true;
    padClipboard.content = capturePadContent (p);
    table.row (p).copyValues (padClipboard.values);
    padClipboard.order = table.row (p).chainOrder.load();
    {
        const juce::ScopedLock sl (table.getLock());
        padClipboard.colour = table.pad (p).colour;
    }
    processor.setStatus ("Copied " + padCode (p), StatusLine::normal);
}

void PadEdits::pastePad (int pad)
{
    if (!padClipboard.valid)
        return;

    const int p = PadTable::clampPad (pad);
    processor.padLoader.supersedeLoad (p);
    EditHistory::begin (processor.getUndoManager(), "Paste pad");
    performContent (p, padClipboard.content, "Paste pad");

    copyRow (padClipboard.values, padClipboard.order, p);
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        processor.padTable.pad (p).colour = padClipboard.colour;
    }
    processor.setStatus ("Pasted into " + padCode (p), StatusLine::normal);
    processor.sendChangeMessage();
}

void PadEdits::setPadColour (int pad, juce::uint32 argb)
{
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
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
    asset.tune.store (semitones + cents / 100.0f);
    const auto factor = processor.sliceStore.bpmFactors.find (key);
    asset.tempoFactor.store (factor != processor.sliceStore.bpmFactors.end() && factor->second > 0.0f ? factor->second
                                                                                                        : 1.0f);
}

void PadEdits::setSampleBpmFactor (SampleAsset* asset, float factor)
{
    if (asset == nullptr)
        return;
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
    command.asset = asset.get();
    command.start = start;
    command.end = end;
    return processor.samplerEngine.pushCommand (command);
}

} // namespace tsr
