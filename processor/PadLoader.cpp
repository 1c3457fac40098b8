/*
 * Loads files for pads and lets only the newest load of each pad take effect. A load takes a new
 * generation number, and its callback gives up when the pad's number has moved on. loadFileToPad
 * ends in an undo step that gives the pad new content, while loadAndAssign completes the record
 * the pad already has, with its remembered region and no step. The pending flags mark pads with a
 * load in flight, so that a drop of several files does not choose them again.
 */
#include "PadLoader.h"

#include "DropList.h"
#include "RelinkSettings.h"
#include "TSRProcessor.h"

#include "platform/PlatformPaths.h"

namespace tsr
{

std::uint32_t PadLoader::beginPadLoad (int pad)
{
    const auto p = (size_t)PadTable::clampPad (pad);
    pending[p] = true;
    // With load 5 in flight a new one gets 6, and the callback that carries 5 is then ignored.
    return ++generations[p];
}

bool PadLoader::isCurrentLoad (int pad, std::uint32_t generation) const noexcept
{
    return generations[(size_t)PadTable::clampPad (pad)] == generation;
}

void PadLoader::supersedeLoad (int pad)
{
    const auto p = (size_t)PadTable::clampPad (pad);
    // With nothing in flight there is no callback to turn away, so the number stays.
    if (!pending[p])
        return;
    pending[p] = false;
    // The file may still finish loading; the new number makes its callback drop the result.
    ++generations[p];
}

int PadLoader::nextFreePad (int first) const
{
    int pad = processor.padTable.nextFreePad (first);
    // The table sees a loading pad as free, since its sample has not arrived: with pads 4 and 5
    // pending, a search from 4 gives 6. A negative result means no pad is left.
    while (pad >= 0 && pending[(size_t)pad])
        pad = processor.padTable.nextFreePad (pad + 1);
    return pad;
}

void PadLoader::loadFileToPad (const juce::File& file, int pad)
{
    const auto path = file.getFullPathName();
    // Refused before a generation is taken, so a load already running for the pad goes on.
    if (!processor.assetPool.isSupportedFile (file))
    {
        processor.setStatus ("Unsupported file type: " + platform::fileNameOf (path), StatusLine::warning);
        return;
    }

    const int p = PadTable::clampPad (pad);
    const auto generation = beginPadLoad (p);
    processor.sendChangeMessage();
    // The callback may run after the processor is gone, so the token is tested before owner is
    // touched. The name is copied in for the same reason: nothing local outlives this call.
    processor.assetPool.loadFile (
        file, [&owner = processor, p, generation, name = platform::fileNameOf (path),
               alive = processor.getAliveToken()] (SampleAsset::Ptr asset, const juce::String& error)
        {
            if (!alive.expired())
                owner.padLoader.completeFileLoad (p, generation, name, std::move (asset), error);
        });
}

void PadLoader::completeFileLoad (int pad, std::uint32_t generation, const juce::String& fileName,
                                  SampleAsset::Ptr asset, const juce::String& error)
{
    // A stale result is dropped without a message, as a newer load or edit has decided the pad.
    if (!isCurrentLoad (pad, generation))
        return;

    // Cleared before setPadSample, whose way through writeSample calls supersedeLoad; that then
    // finds nothing in flight.
    pending[(size_t)pad] = false;
    if (asset != nullptr)
    {
        const int length = asset->length;
        processor.padEdits.setPadSample (pad, asset, 0, length, -1, "Load " + fileName, true);
        processor.poolEdits.addToSampleBanks (asset);
        processor.setStatus ("Loaded " + fileName + " -> " + padCode (pad), StatusLine::normal);
    }
    else
    {
        // The pad keeps what it held, because this path does not touch its record before the file
        // has arrived.
        processor.setStatus (error, StatusLine::warning);
        processor.sendChangeMessage();
    }
}

void PadLoader::loadFilesToPads (const juce::StringArray& paths, int startPad)
{
    const auto files = expandDropList (paths, processor.assetPool);
    if (files.isEmpty())
    {
        processor.setStatus ("No supported audio files (WAV, AIFF, FLAC, MP3, OGG).", StatusLine::warning);
        return;
    }

    const int start = PadTable::clampPad (startPad);
    // The first file replaces whatever is on the start pad; the rest take free pads after it.
    // Three files dropped on pad 3 with pad 4 in use go to 3, 5 and 6.
    loadFileToPad (juce::File (files[0]), start);

    int next = start + 1;
    for (int i = 1; i < files.size(); ++i)
    {
        const int pos = nextFreePad (next);
        next = pos + 1;
        if (pos < 0)
        {
            // Counts the file at i as well: with 5 files and no pad for i = 3, two are reported.
            processor.setStatus (juce::String (files.size() - i)
                                     + " file(s) not loaded: no free pads left. Add a bank and drop them again.",
                                 StatusLine::warning);
            return;
        }
        loadFileToPad (juce::File (files[i]), pos);
    }
}

bool PadLoader::relinkPad (int pad, const juce::File& file)
{
    const int p = PadTable::clampPad (pad);
    const auto path = file.getFullPathName();
    juce::String oldPath;
    {
        // The path is copied under the lock, which is released before the settings are carried
        // over.
        const juce::ScopedLock sl (processor.padTable.getLock());
        oldPath = processor.padTable.pad (p).filePath;
    }
    // Before the record names the new file, so that this pad does not count as one using it;
    // and before the load, so the sample takes its tune and tempo factor as it arrives.
    const bool carried = oldPath.isEmpty() || carryRelinkSettings (processor, oldPath, path);
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        auto& record = processor.padTable.pad (p);
        // Set before the load, so if it fails the record names the new file, and that is the file
        // assignAssetToPad checks.
        record.filePath = path;
        record.state = LoadState::loading;
    }
    const auto note = carried ? juce::String() : ". " + keptSettingsNote ({platform::fileNameOf (path)});
    loadAndAssign (p, file,
                   [&owner = processor, p, note] (bool loaded, const juce::String& error)
                   {
                       if (loaded)
                           owner.setStatus ("Relinked " + padCode (p) + note,
                                            note.isEmpty() ? StatusLine::normal : StatusLine::warning);
                       else
                           owner.setStatus (error, StatusLine::warning);
                   });
    // Tells whether the old file's settings could be carried over, not whether the load succeeded;
    // the load reports through the status line.
    return carried;
}

// afterwards runs once the pad's record is up to date, and not at all when the load was superseded
// or the processor is gone.
void PadLoader::loadAndAssign (int pad, const juce::File& file,
                               std::function<void (bool loaded, const juce::String& error)> afterwards)
{
    const int p = PadTable::clampPad (pad);
    const auto generation = beginPadLoad (p);
    processor.sendChangeMessage();
    processor.assetPool.loadFile (
        file, [&owner = processor, p, generation, alive = processor.getAliveToken(),
               then = std::move (afterwards)] (SampleAsset::Ptr asset, const juce::String& error)
        {
            // The order matters: owner may be used only after the token is known to be alive.
            if (alive.expired() || !owner.padLoader.isCurrentLoad (p, generation))
                return;
            // Read before the asset is moved away on the next line.
            const bool loaded = asset != nullptr;
            owner.padLoader.assignAssetToPad (p, std::move (asset), error);
            if (then)
                then (loaded, error);
        });
}

void PadLoader::assignAssetToPad (int pad, SampleAsset::Ptr asset, const juce::String& error)
{
    const int p = PadTable::clampPad (pad);
    auto& table = processor.padTable;
    pending[(size_t)p] = false;

    if (asset != nullptr)
    {
        int regionStart = -1, regionEnd = -1, loopStart = -1, loopEnd = -1;
        {
            const juce::ScopedLock sl (table.getLock());
            const auto& record = table.pad (p);
            regionStart = record.savedRegionStart;
            regionEnd = record.savedRegionEnd;
            loopStart = record.savedLoopStart;
            loopEnd = record.savedLoopEnd;
        }
        const int length = asset->length;
        // The file may differ from the one the region was made for. With 48000 frames, a saved
        // region of 2000 to 90000 becomes 2000 to 48000, and a start of 50000 falls back to 0.
        const int start = regionStart < 0 || regionStart >= length ? 0 : regionStart;
        const int end = regionEnd > start && regionEnd <= length ? regionEnd : length;

        processor.padEdits.applySampleSettings (*asset);
        const auto samplePath = asset->file.getFullPathName();
        table.setPadSample (p, asset, start, end);
        // An empty or unset saved loop is not applied.
        if (loopStart >= 0 && loopEnd > loopStart)
            table.setLoop (p, loopStart, loopEnd);
        const auto chainError = processor.samplerEngine.ensurePadChains (p);
        if (chainError.isNotEmpty())
            processor.setStatus (chainError, StatusLine::warning);

        // Taken only after the engine call above, which must not run under the table's lock.
        const juce::ScopedLock sl (table.getLock());
        auto& record = table.pad (p);
        record.state = LoadState::loaded;
        record.samplePath = samplePath;
        record.error = {};
    }
    else
    {
        const juce::ScopedLock sl (table.getLock());
        auto& record = table.pad (p);
        // Tells a file that is there but did not load from one that is gone. The path is tested
        // first because juce::File expects an absolute one. The saved region is left alone, so a
        // later relink can still restore it.
        const bool exists = juce::File::isAbsolutePath (record.filePath) && juce::File (record.filePath).existsAsFile();
        record.state = exists ? LoadState::loadFailed : LoadState::fileMissing;
        record.error = error;
    }
    processor.sendChangeMessage();
}

} // namespace tsr
