/*
 * Runs the long project tasks: rendering a pad to a new sample or a file, collecting the samples
 * in one folder and finding missing files again. Each task gathers its input first, hands copies
 * to a job with the shared progress and cancel flags, and posts the result back with callAsync, so
 * pads, slots and the status are changed on the message thread. The posted part first asks whether
 * the processor is still alive. Because the project may change while a job runs, the finishing
 * methods look at the pads and slots anew instead of relying on what was true at the start.
 */
#include "ProjectJobs.h"

#include "OfflineRender.h"
#include "RelinkIndex.h"
#include "RelinkSettings.h"
#include "TSRProcessor.h"
#include "WavFileWriter.h"
#include "platform/PlatformPaths.h"

#include <juce_events/juce_events.h>

namespace tsr
{
namespace
{
juce::String clippingNote (float gainDb)
{
    return gainDb < -0.05f ? " (" + juce::String (gainDb, 1) + " dB to avoid clipping)" : juce::String();
}

bool isExistingFile (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}
} // namespace

ProjectJobs::ProjectJobs (TSRProcessor& owner) : processor (owner) {}

juce::File ProjectJobs::rendersFolder()
{
    const auto documents = platform::userDocumentsFolder();
    if (documents == juce::File())
        return {};
    return documents.getChildFile ("ovrix Tessara").getChildFile ("Renders");
}

double ProjectJobs::renderRate() const
{
    const double rate = processor.samplerEngine.sampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

void ProjectJobs::resamplePad (int sourcePad, int targetPad)
{
    if (! processor.padTable.hasSample (sourcePad))
    {
        processor.setStatus ("Nothing to resample on " + padCode (sourcePad), StatusLine::warning);
        return;
    }

    const double rate = renderRate();
    // The request is built before the job starts and captured by value, as are the name and rate,
    // so the job's own code does not read the pad table.
    RenderRequest request (processor.padTable, sourcePad, rate, processor.samplerEngine.currentBpm.load());
    juce::String name;
    {
        const juce::ScopedLock sl (processor.padTable.getLock());
        name = processor.padTable.pad (sourcePad).displayName();
    }

    auto& state = processor.jobs.state;
    processor.jobs.startJob (
        "Resampling " + padCode (sourcePad),
        [this, &state, request, sourcePad, targetPad, name, rate, token = processor.getAliveToken()]
        {
            auto render = renderPad (request, &state.progress, &state.cancel);
            if (render.error.isNotEmpty() || render.buffer.getNumSamples() == 0)
            {
                juce::MessageManager::callAsync (
                    [this, token, error = render.error]
                    {
                        // The processor may go away between posting and running this, so the token
                        // is tested here and not in the job.
                        if (JobRunner::isAlive (token))
                            processor.setStatus ("Resample failed: " + error, StatusLine::warning);
                    });
                return;
            }

            const auto folder = rendersFolder();
            // Pad names may hold characters a file name cannot, which createLegalFileName takes
            // out; the time down to the second gives later renders of the same pad their own
            // names.
            const auto fileName = juce::File::createLegalFileName (
                name + " resampled " + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"));
            juce::String writeError;
            bool saved = false;
            juce::File file;
            if (folder == juce::File())
            {
                writeError = "Cannot create folder ovrix Tessara" + juce::File::getSeparatorString() + "Renders";
            }
            else
            {
                file = folder.getChildFile (fileName + ".wav");
                saved = writeWavFile (file, render.buffer, rate, 32, writeError);
            }

            // A failed save does not lose the render: the sample goes on with an empty file, and
            // saved with writeError tell finishResample what to report.
            SampleAsset::Ptr sample = new SampleAsset (render.buffer, rate, name + " RS", saved ? file : juce::File());
            sample->rendered = true;
            sample->analyse();

            juce::MessageManager::callAsync (
                [this, token, sample, sourcePad, targetPad, saved, writeError, gainDb = render.gainDb]
                {
                    if (JobRunner::isAlive (token))
                        finishResample (sample, sourcePad, targetPad, saved, writeError, gainDb);
                });
        });
}

void ProjectJobs::finishResample (SampleAsset::Ptr sample, int sourcePad, int chosenPad, bool saved,
                                  const juce::String& writeError, float gainDb)
{
    // The pad chosen at the start may have been filled while the job ran (a drop, a paste, a
    // load still under way): what it holds now is the user's, so the render takes the next
    // free pad, or none.
    const int targetPad = processor.padLoader.nextFreePad (chosenPad);
    // Without a free pad the sample goes neither onto a pad nor into the pool; if it was saved,
    // its file in Renders is what the user keeps.
    if (targetPad < 0)
    {
        auto text = "Resampled " + padCode (sourcePad) + clippingNote (gainDb) + " - no free pad";
        if (saved)
            text << ": the render is kept in Renders as " << sample->file.getFileName();
        else
            text << ", and not saved to disk: " << writeError;
        processor.setStatus (text, StatusLine::warning);
        return;
    }

    processor.assetPool.addAsset (sample);
    // The render starts from the default parameters and effect order, in the same step as the
    // sample, so that undoing it gives the pad its own settings back.
    auto after = processor.padEdits.sampleContent (targetPad, sample, 0, sample->length, -1);
    const PadContent defaults;
    after.params = defaults.params;
    after.order = defaults.order;
    processor.padEdits.putPadContent (targetPad, std::move (after), "Resample", true);
    // Comes after putPadContent so that there is a step to join. An unsaved render has no path,
    // and addToSampleBanks takes only samples with one.
    if (saved)
        processor.poolEdits.addToSampleBanks (sample); // joins "Resample"

    auto text = "Resampled " + padCode (sourcePad) + " -> " + padCode (targetPad) + clippingNote (gainDb);
    if (! saved)
        text << " - not saved to disk: " << writeError;
    processor.setStatus (text, saved ? StatusLine::normal : StatusLine::warning);
}

// The target name and the rate are settled before the job: a sampleRate of 48000 is used as given,
// 0 or less means the rate from renderRate. Unlike a resample, the result touches neither pads nor
// pool.
void ProjectJobs::exportPad (int pad, const juce::File& target, double sampleRate, int bits, bool dry)
{
    const auto file = exportFileFor (target);
    const double rate = sampleRate > 0.0 ? sampleRate : renderRate();
    if (! processor.padTable.hasSample (pad))
    {
        processor.setStatus ("Nothing to export on " + padCode (pad), StatusLine::warning);
        return;
    }

    RenderRequest request (processor.padTable, pad, rate, processor.samplerEngine.currentBpm.load());
    request.withEffects = ! dry;

    auto& state = processor.jobs.state;
    processor.jobs.startJob (
        "Exporting " + padCode (pad),
        [this, &state, request, file, rate, bits, token = processor.getAliveToken()]
        {
            auto render = renderPad (request, &state.progress, &state.cancel);
            // writeWavFile reports into the same string, so a render error and a write error end
            // in one status; after a render error nothing is written.
            auto error = render.error;
            bool written = false;
            if (error.isEmpty() && render.buffer.getNumSamples() > 0)
                written = writeWavFile (file, render.buffer, rate, bits, error);

            juce::MessageManager::callAsync (
                [this, token, written, error, path = file.getFullPathName(), gainDb = render.gainDb]
                {
                    if (! JobRunner::isAlive (token))
                        return;
                    if (written)
                        processor.setStatus ("Exported " + platform::fileNameOf (path) + clippingNote (gainDb), StatusLine::normal);
                    else
                        processor.setStatus ("Export failed: " + error, StatusLine::warning);
                });
        });
}

void ProjectJobs::collectSamples (const juce::File& folder)
{
    juce::StringArray sources;
    MissingSamples missing;
    // Sorts one path: a file used by three pads and a slot is collected once, while a path with no
    // file goes to missing with where it was used and its load state.
    const auto list = [&sources, &missing] (const juce::String& path, bool onPad, int state)
    {
        if (path.isEmpty())
            return;
        if (isExistingFile (path))
            sources.addIfNotAlreadyThere (path);
        else
            missing.add (path, onPad, state);
    };
    auto& pads = processor.padTable;
    {
        const juce::ScopedLock sl (pads.getLock());
        for (int p = 0; p < pads.getNumBanks() * PadTable::padsPerBank; ++p)
            list (pads.pad (p).filePath, true, pads.pad (p).state);
    }
    {
        auto& banks = processor.sampleBanks;
        const juce::ScopedLock sl (banks.getLock());
        for (int s = 0; s < SampleBankTable::numSlots; ++s)
            if (const auto& slot = banks.slot (s); slot.state != LoadState::empty)
                list (slot.filePath, false, slot.state);
    }

    if (sources.isEmpty())
    {
        processor.setStatus (nothingToCollectStatus (missing), StatusLine::warning);
        return;
    }

    auto& state = processor.jobs.state;
    processor.jobs.startJob ("Collecting samples",
                             [this, &state, sources, missing, folder, token = processor.getAliveToken()]
                             {
                                 auto result = collectFiles (sources, folder, &state.progress, &state.cancel);
                                 result.missing = missing;
                                 juce::MessageManager::callAsync (
                                     [this, token, result = std::move (result)]
                                     {
                                         if (JobRunner::isAlive (token))
                                             relinkCollected (result);
                                     });
                             });
}

// Moves what uses a source path to its copy, pair by pair: pads, pool slots, the cached asset and
// the path's slice settings, and last the recorded undo steps. Leaving one out would let the old
// path live on beside samples that name the new one. The records are searched anew by path, so a
// pad that got another sample meanwhile is left alone.
void ProjectJobs::relinkCollected (const CollectResult& result)
{
    auto& pads = processor.padTable;
    auto& banks = processor.sampleBanks;

    for (const auto& [from, to] : result.pairs)
    {
        {
            const juce::ScopedLock sl (pads.getLock());
            for (int p = 0; p < PadTable::numPads; ++p)
            {
                auto& record = pads.pad (p);
                if (record.filePath != from)
                    continue;
                record.filePath = record.samplePath = to;
                // Pads can share one asset: the first match renames its file, and for the next pad
                // this test fails, leaving it as it is.
                if (record.asset != nullptr && record.asset->file.getFullPathName() == from)
                    record.asset->file = juce::File (to);
            }
        }

        for (int s = 0; s < SampleBankTable::numSlots; ++s)
        {
            // Held from the copy to setSlot, so no other holder of the lock can change the slot in
            // between and have its change overwritten.
            const juce::ScopedLock sl (banks.getLock());
            auto slot = banks.slot (s);
            if (slot.state == LoadState::empty || slot.filePath != from)
                continue;
            slot.filePath = to;
            banks.setSlot (s, slot);
        }

        if (auto cached = processor.assetPool.findCached (juce::File (from)))
        {
            // Emptied first, so that the source path no longer leads to an asset that now names
            // the copy.
            processor.assetPool.pathMapEntry (from) = nullptr;
            cached->file = juce::File (to);
            // Two identical files collected into one copy: the first sample keeps the entry.
            if (auto& entry = processor.assetPool.pathMapEntry (to); entry == nullptr)
                entry = cached.get();
        }

        processor.sliceStore.carrySettings (from, to);
    }

    // A step recorded before the collect would otherwise bring a source's path back with its
    // undo or redo, next to a sample that now names the copy.
    if (auto* history = dynamic_cast<UndoHistory*> (&processor.getUndoManager()))
        history->movePaths (UndoHistory::PathMoves (result.pairs.begin(), result.pairs.end()));

    // Pairs copied before an error have been relinked above all the same; the status then gives
    // the reason for the stop instead of the count.
    if (result.error.isNotEmpty())
        processor.setStatus ("Collect stopped: " + result.error, StatusLine::warning);
    else
        processor.setStatus (collectStatus ((int)result.pairs.size(), result.missing),
                             result.missing.isEmpty() ? StatusLine::normal : StatusLine::warning);
    processor.sendChangeMessage();
}

// With 3 files copied and none missing the text is "Collected 3 file(s). Save the project to keep
// the new paths."; otherwise it counts the missing ones and names the first.
juce::String ProjectJobs::collectStatus (int count, const MissingSamples& missing)
{
    const auto collected = "Collected " + juce::String (count) + " file(s)";
    if (missing.isEmpty())
        return collected + ". Save the project to keep the new paths.";
    return collected + "; " + juce::String (missing.count()) + " missing file(s) not collected (" +
           missing.firstName() + ")" + missing.whereAndWhatFinds();
}

juce::String ProjectJobs::nothingToCollectStatus (const MissingSamples& missing)
{
    if (missing.isEmpty())
        return "No sample files to collect.";
    return "Nothing to collect: all " + juce::String (missing.count()) + " sample file(s) are missing (" +
           missing.firstName() + ")" + missing.whereAndWhatFinds();
}

// Searches by file name alone: missing drums/kick.wav and old/kick.wav give one name to look for,
// and finishRelink later picks a candidate for each by its full path. Names are gathered now, but
// which pads still need a file is decided after the search.
void ProjectJobs::relinkMissing (const juce::File& folder)
{
    juce::StringArray names;
    auto& pads = processor.padTable;
    for (int p = 0; p < pads.getNumBanks() * PadTable::padsPerBank; ++p)
    {
        const juce::ScopedLock sl (pads.getLock());
        if (const auto& record = pads.pad (p); record.state == LoadState::fileMissing)
            names.addIfNotAlreadyThere (platform::fileNameOf (record.filePath));
    }
    for (int s = 0; s < SampleBankTable::numSlots; ++s)
    {
        const juce::ScopedLock sl (processor.sampleBanks.getLock());
        if (const auto& slot = processor.sampleBanks.slot (s); slot.state == LoadState::fileMissing)
            names.addIfNotAlreadyThere (platform::fileNameOf (slot.filePath));
    }
    // A missing record with no path yields an empty name, which is no use to the search.
    names.removeEmptyStrings();

    auto& state = processor.jobs.state;
    processor.jobs.startJob ("Relinking missing files",
                             [this, &state, names, folder, token = processor.getAliveToken()]
                             {
                                 auto found = RelinkIndex::find (folder, names, &state.progress, &state.cancel);
                                 juce::MessageManager::callAsync (
                                     [this, token, found = std::move (found)]
                                     {
                                         if (JobRunner::isAlive (token))
                                             finishRelink (found);
                                     });
                             });
}

void ProjectJobs::finishRelink (const RelinkIndex::Candidates& found)
{
    std::map<juce::String, int> choices;
    // Picks the file for one missing path, or an empty File when its name was not found. Names
    // with several candidates are noted in choices, so kick.wav found in 3 folders is one entry of
    // 3 however many pads use it.
    const auto findFor = [&found, &choices] (const juce::String& path)
    {
        const auto name = platform::fileNameOf (path);
        const auto match = found.find (name);
        if (match == found.end() || match->second.empty())
            return juce::File();
        juce::StringArray paths;
        for (const auto& file : match->second)
            paths.add (file.getFullPathName());
        if (paths.size() > 1)
            choices[name] = paths.size();
        return juce::File (RelinkIndex::bestMatch (path, paths));
    };

    int count = 0;
    juce::StringArray kept;
    auto& pads = processor.padTable;
    for (int p = 0; p < pads.getNumBanks() * PadTable::padsPerBank; ++p)
    {
        juce::File file;
        {
            // The state is tested again, as a pad may have been given another sample during the
            // search. The lock ends with this block, before relinkPad changes the record and
            // starts its load.
            const juce::ScopedLock sl (pads.getLock());
            if (const auto& record = pads.pad (p); record.state == LoadState::fileMissing)
                file = findFor (record.filePath);
        }
        if (file != juce::File())
        {
            // False means the new file kept its own slices, tune and tempo factor; its name is
            // listed once for the summary.
            if (!processor.padLoader.relinkPad (p, file))
                kept.addIfNotAlreadyThere (platform::fileNameOf (file.getFullPathName()));
            ++count;
        }
    }
    for (int s = 0; s < SampleBankTable::numSlots; ++s)
    {
        juce::File file;
        {
            const juce::ScopedLock sl (processor.sampleBanks.getLock());
            if (const auto& slot = processor.sampleBanks.slot (s); slot.state == LoadState::fileMissing)
                file = findFor (slot.filePath);
        }
        if (file != juce::File())
        {
            if (!processor.poolEdits.relinkPoolSlot (s, file))
                kept.addIfNotAlreadyThere (platform::fileNameOf (file.getFullPathName()));
            // Counts pads and slots, so a file used by one of each adds 2.
            ++count;
        }
    }

    // Set after all relinks, so this summary follows any warning relinkPoolSlot gave and repeats
    // the kept files. It is normal only when something was found, each name had one candidate and
    // no file kept its own settings.
    processor.setStatus (relinkStatus (count, choices, kept), count > 0 && choices.empty() && kept.isEmpty()
                                                                  ? StatusLine::normal
                                                                  : StatusLine::warning);
}

// The loads have just been started, hence "Relinking" and not a result. One ambiguous name is
// spelled out, as in "kick.wav was in 3 places"; with more, only their number is given.
juce::String ProjectJobs::relinkStatus (int count, const std::map<juce::String, int>& choices,
                                        const juce::StringArray& kept)
{
    if (count == 0)
        return "No missing files found in that folder.";
    juce::String text = "Relinking " + juce::String (count) + " file(s)...";
    if (choices.size() == 1)
        text << " " << choices.begin()->first << " was in " << choices.begin()->second
             << " places: took the best folder match.";
    else if (choices.size() > 1)
        text << " " << (int)choices.size() << " names were in several places: took the best folder matches.";
    if (!kept.isEmpty())
        text << " " << keptSettingsNote (kept);
    return text;
}

} // namespace tsr
