/*
 * Decides whether a relinked file may take over the settings stored under the old path, and words
 * the note for files that kept their own. carryRelinkSettings changes the slice store only after
 * isInUse has found no user of the new path.
 */
#include "RelinkSettings.h"

#include "TSRProcessor.h"

namespace tsr
{
namespace
{
bool isInUse (TSRProcessor& processor, const juce::String& path)
{
    {
        // The pad table's lock is held for the pad scan only and released before the banks and the
        // pool are asked.
        const auto& pads = processor.padTable;
        const juce::ScopedLock sl (pads.getLock());
        for (int p = 0; p < PadTable::numPads; ++p)
            if (const auto& record = pads.pad (p);
                record.state != LoadState::empty && (record.filePath == path || record.samplePath == path))
                return true;
    }
    return processor.sampleBanks.findSlotByPath (path) >= 0 || processor.assetPool.isHeld (juce::File (path));
}
} // namespace

bool carryRelinkSettings (TSRProcessor& processor, const juce::String& oldPath, const juce::String& newPath)
{
    auto& store = processor.sliceStore;
    // This test comes before the in-use test: once a first pad has been relinked to the file, the
    // file may count as in use, yet a second pad with the same old path must still succeed.
    if (oldPath == newPath || store.holdsSettingsOf (newPath, oldPath))
        return true;
    if (isInUse (processor, newPath))
        return false;
    store.carrySettings (oldPath, newPath, SliceStore::Carry::replacing);
    return true;
}

juce::String keptSettingsNote (const juce::StringArray& fileNames)
{
    if (fileNames.isEmpty())
        return {};
    if (fileNames.size() == 1)
        return fileNames[0] + " is already in use: the sample keeps its own tune, tempo and slices.";
    return juce::String (fileNames.size()) +
           " files are already in use: their samples keep their own tune, tempo and slices.";
}

} // namespace tsr
