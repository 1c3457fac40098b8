#pragma once

#include "SliceSet.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace tsr
{

class SampleAsset;

/** The key under which a sample's slices, tune and tempo factor are kept: the sample's full
    file path, or "unsaved:" and its name for a sample made in memory. */
juce::String sampleKey (const SampleAsset& asset);

/** Per project, each sample's slice set, whole-sample tune and tempo factor, keyed by
    sampleKey. The maps are ordered by the keys' UTF-8 bytes (which code-point order of
    juce::String matches), so saving is stable.

    Threads: the message thread changes the store and reads it without locking; saveSlices may
    also run on a host's thread (the plug-in state is saved there). So every change takes the
    lock: setTune, setBpmFactor and loadSlices take it themselves, and a caller that changes
    a set through operator[] or findSet, or the maps directly, holds getLock() meanwhile.
    saveSlices takes it too. */
class SliceStore
{
public:
    /** The stored set, or null; creates nothing. */
    SliceSet* findSet (const juce::String& key);
    const SliceSet* findSet (const juce::String& key) const;

    /** The stored set, created with the defaults when missing. */
    SliceSet& operator[] (const juce::String& key) { return sets[key]; }

    /** (semitones, cents); (0, 0) when none is stored. */
    std::pair<float, float> tuneFor (const juce::String& key) const;

    /** Stores the pair, or erases the entry when both are below 0.0001 in size. */
    void setTune (const juce::String& key, float semitones, float cents);

    /** Stores the factor, or erases the entry when it is within 0.0001 of 1 or not above 0. */
    void setBpmFactor (const juce::String& key, float factor);

    /** What carrySettings does with the settings already kept under the new path. */
    enum class Carry
    {
        /** Each setting goes only where to has none of its own: a file that two samples were
            collected into keeps the first one's. */
        whereNone,
        /** to takes from's tune and tempo factor, their defaults too, and from's slices when it
            has any: the sample sounds as before, whatever an earlier use of the file left. */
        replacing
    };

    /** For a sample now found under another path (collected or relinked): copies the slice set,
        tune and tempo factor kept under from to to, as how says. A set without markers (the
        sample editor keeps one for every sample it shows) counts as no slices on either side.
        The entries under from stay, so pointing the sample back there finds them. */
    void carrySettings (const juce::String& from, const juce::String& to, Carry how = Carry::whereNone);

    /** Whether to's tune and tempo factor already are from's and to has from's slices (or from
        has none): carrying from's settings there would change nothing. */
    bool holdsSettingsOf (const juce::String& to, const juce::String& from) const;

    /** The element "Slices": "Set", then "Tune", then "BpmFactor" children in key order.
        Proposals are not saved. */
    juce::ValueTree saveSlices() const;

    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** Replaces everything with what a "Slices" element holds. Absent or unreadable
        properties take their defaults and values are clamped, so nothing fails; elements of
        other types are ignored and a later entry replaces an earlier one of the same key. */
    void loadSlices (const juce::ValueTree& slices);

    /** How often the undo history has written the key's set back (an undo or a redo), as a
        counter a slice search can watch from its own thread: a search asked for a set that
        the history has since replaced is not wanted any more. Message thread. */
    std::shared_ptr<const std::atomic<std::uint32_t>> historyWrites (const juce::String& key);
    void countHistoryWrite (const juce::String& key);

    std::map<juce::String, SliceSet> sets;
    std::map<juce::String, std::pair<float, float>> tunes;
    std::map<juce::String, float> bpmFactors;

private:
    std::shared_ptr<std::atomic<std::uint32_t>>& writesOf (const juce::String& key);
    float bpmFactorFor (const juce::String& key) const;
    /** The key's set when it has markers, else null. */
    const SliceSet* slicesOf (const juce::String& key) const;

    juce::CriticalSection lock;
    std::map<juce::String, std::shared_ptr<std::atomic<std::uint32_t>>> writes;
};

} // namespace tsr
