/*
 * Keeps slice sets, tunes and tempo factors in maps keyed by sample, and converts them to and from
 * a ValueTree. For tune and tempo factor a missing entry stands for the default, so the setters
 * erase defaults and the lookups supply them. Loading goes through the same setters, which applies
 * that rule to stored projects too. The lookups take no lock themselves; the methods here that
 * change or save the maps hold it, and it is re-entrant, which lets loadSlices call the setters.
 * The history counters are separate from the project data and survive a load.
 */
#include "SliceStore.h"

#include "engine/sample/SampleAsset.h"
#include "StateProperties.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{
// These names are the saved form shared by saveSlices and loadSlices; after renaming one, existing
// projects would load without the values kept under it.
const juce::Identifier slicesTag ("Slices");
const juce::Identifier setTag ("Set");
const juce::Identifier tuneTag ("Tune");
const juce::Identifier bpmFactorTag ("BpmFactor");
const juce::Identifier keyAttr ("key");
const juce::Identifier startAttr ("start");
const juce::Identifier endAttr ("end");
const juce::Identifier markersAttr ("markers");
const juce::Identifier bpmAttr ("bpm");
const juce::Identifier gridAttr ("grid");
const juce::Identifier sensAttr ("sens");
const juce::Identifier modeAttr ("mode");
const juce::Identifier snapGridAttr ("snapGrid");
const juce::Identifier snapZeroAttr ("snapZero");
const juce::Identifier semitonesAttr ("st");
const juce::Identifier centsAttr ("ct");
const juce::Identifier factorAttr ("f");

constexpr float negligible = 0.0001f;

float readClamped (const juce::ValueTree& tree, const juce::Identifier& name, double fallback, double low,
                   double high)
{
    return (float)std::clamp (numberProperty (tree, name).value_or (fallback), low, high);
}

SliceSet readSet (const juce::ValueTree& element)
{
    SliceSet set;
    set.start = std::max (intProperty (element, startAttr).value_or (0), 0);
    set.end = std::max (intProperty (element, endAttr).value_or (0), 0);

    // Unreadable pieces read as 0 and stay; empty ones are left out.
    for (const auto& piece : juce::StringArray::fromTokens (element[markersAttr].toString(), ",", {}))
        if (piece.isNotEmpty())
            set.markers.push_back (parseInt (piece).value_or (0));
    // buildRegions and moveMarker rely on ascending order, which the saved text does not
    // guarantee: "40,12" becomes 12, 40.
    std::sort (set.markers.begin(), set.markers.end());

    // Not clamped, as effectiveBpm passes over values of 1 or less.
    set.bpm = numberProperty (element, bpmAttr).value_or (0.0);
    set.grid = std::clamp (intProperty (element, gridAttr).value_or (2), 0, SliceSet::numGridLengths - 1);
    set.sens = readClamped (element, sensAttr, 0.5, 0.0, 1.0);
    set.mode = std::clamp (intProperty (element, modeAttr).value_or (SliceSet::smartMode),
                           (int)SliceSet::gridMode, (int)SliceSet::smartMode);
    set.snapGrid = boolProperty (element, snapGridAttr).value_or (false);
    set.snapZero = boolProperty (element, snapZeroAttr).value_or (true);
    return set;
}

/** An entry of from goes to to; with replacing, to also loses its own when from has none,
    since no entry stands for the default. */
template <typename Map>
void carryEntry (Map& map, const juce::String& from, const juce::String& to, bool replacing)
{
    if (const auto found = map.find (from); found != map.end())
    {
        // insert_or_assign overwrites an entry of to, while emplace leaves an existing one alone.
        // Inserting does not move other std::map nodes, so found stays valid meanwhile.
        if (replacing)
            map.insert_or_assign (to, found->second);
        else
            map.emplace (to, found->second);
    }
    else if (replacing)
    {
        map.erase (to);
    }
}

juce::String joinMarkers (const std::vector<int>& markers)
{
    juce::String text;
    for (const int m : markers)
        text << (text.isEmpty() ? "" : ",") << m;
    return text;
}
} // namespace

juce::String sampleKey (const SampleAsset& asset)
{
    const auto path = asset.file.getFullPathName();
    // Unsaved samples with the same name share one key, and so the same settings.
    return path.isNotEmpty() ? path : "unsaved:" + asset.name;
}

SliceSet* SliceStore::findSet (const juce::String& key)
{
    // The pointer outlives the adding of other keys, but not loadSlices, which clears the map.
    const auto found = sets.find (key);
    return found != sets.end() ? &found->second : nullptr;
}

const SliceSet* SliceStore::findSet (const juce::String& key) const
{
    const auto found = sets.find (key);
    return found != sets.end() ? &found->second : nullptr;
}

std::pair<float, float> SliceStore::tuneFor (const juce::String& key) const
{
    const auto found = tunes.find (key);
    return found != tunes.end() ? found->second : std::pair<float, float>{0.0f, 0.0f};
}

void SliceStore::setTune (const juce::String& key, float semitones, float cents)
{
    const juce::ScopedLock sl (lock);
    // Either part is enough to keep the pair: (0, 12) is stored, while (0, 0.00005) erases the
    // entry.
    if (std::abs (semitones) >= negligible || std::abs (cents) >= negligible)
        tunes[key] = {semitones, cents};
    else
        tunes.erase (key);
}

void SliceStore::setBpmFactor (const juce::String& key, float factor)
{
    const juce::ScopedLock sl (lock);
    if (std::abs (factor - 1.0f) >= negligible && factor > 0.0f)
        bpmFactors[key] = factor;
    else
        bpmFactors.erase (key);
}

float SliceStore::bpmFactorFor (const juce::String& key) const
{
    const auto found = bpmFactors.find (key);
    return found != bpmFactors.end() ? found->second : 1.0f;
}

const SliceSet* SliceStore::slicesOf (const juce::String& key) const
{
    const auto* set = findSet (key);
    return set != nullptr && !set->markers.empty() ? set : nullptr;
}

void SliceStore::carrySettings (const juce::String& from, const juce::String& to, Carry how)
{
    if (from == to)
        return;
    const bool replacing = how == Carry::replacing;
    const juce::ScopedLock sl (lock);
    // Slices are copied only when from has markers, so even with replacing, those under to stay if
    // from has none. sets[to] may insert a node, which leaves the pointer set valid.
    if (const auto* set = slicesOf (from); set != nullptr && (replacing || slicesOf (to) == nullptr))
        sets[to] = *set;
    // If from has no tune and to has 3 semitones, replacing erases that entry, so to falls back to
    // (0, 0); whereNone keeps the 3.
    carryEntry (tunes, from, to, replacing);
    carryEntry (bpmFactors, from, to, replacing);
}

bool SliceStore::holdsSettingsOf (const juce::String& to, const juce::String& from) const
{
    const juce::ScopedLock sl (lock);
    if (tuneFor (to) != tuneFor (from) || bpmFactorFor (to) != bpmFactorFor (from))
        return false;
    const auto* carried = slicesOf (from);
    const auto* own = findSet (to);
    // The comparison covers the whole SliceSet, proposed markers and slicer settings included, so
    // a copy that differs only in its proposal counts as different.
    return carried == nullptr || (own != nullptr && *own == *carried);
}

juce::ValueTree SliceStore::saveSlices() const
{
    juce::ValueTree slices (slicesTag);
    const juce::ScopedLock sl (lock);

    // Sets without markers are written too, with an empty marker text, so that their range and
    // slicer settings survive a reload.
    for (const auto& [key, set] : sets)
        slices.appendChild (juce::ValueTree (setTag, {{keyAttr, key},
                                                      {startAttr, set.start},
                                                      {endAttr, set.end},
                                                      {markersAttr, joinMarkers (set.markers)},
                                                      {bpmAttr, set.bpm},
                                                      {gridAttr, set.grid},
                                                      {sensAttr, set.sens},
                                                      {modeAttr, set.mode},
                                                      {snapGridAttr, set.snapGrid},
                                                      {snapZeroAttr, set.snapZero}}),
                            nullptr);

    for (const auto& [key, tune] : tunes)
        slices.appendChild (
            juce::ValueTree (tuneTag,
                             {{keyAttr, key}, {semitonesAttr, tune.first}, {centsAttr, tune.second}}),
            nullptr);

    for (const auto& [key, factor] : bpmFactors)
        slices.appendChild (juce::ValueTree (bpmFactorTag, {{keyAttr, key}, {factorAttr, factor}}), nullptr);

    return slices;
}

void SliceStore::loadSlices (const juce::ValueTree& slices)
{
    // Held over the whole load, so that a save on another thread cannot see a half-filled store.
    // writes is not cleared, so counters already handed out keep counting for their keys.
    const juce::ScopedLock sl (lock);
    sets.clear();
    tunes.clear();
    bpmFactors.clear();

    for (const auto& child : slices)
    {
        const auto key = child[keyAttr].toString();

        // A factor of 20 is read as 8. A missing one is read as 1, which setBpmFactor does not
        // store and which also removes an earlier entry of the same key.
        if (child.hasType (bpmFactorTag))
            setBpmFactor (key, readClamped (child, factorAttr, 1.0, 0.125, 8.0));
        else if (child.hasType (tuneTag))
            setTune (key, readClamped (child, semitonesAttr, 0.0, -24.0, 24.0),
                     readClamped (child, centsAttr, 0.0, -100.0, 100.0));
        else if (child.hasType (setTag))
            sets[key] = readSet (child);
    }
}

std::shared_ptr<std::atomic<std::uint32_t>>& SliceStore::writesOf (const juce::String& key)
{
    // The caller must hold the lock, as this may insert. A key's counter is created once and not
    // replaced, so everyone who asks for that key watches the same one.
    auto& counter = writes[key];
    if (counter == nullptr)
        counter = std::make_shared<std::atomic<std::uint32_t>> (0u);
    return counter;
}

std::shared_ptr<const std::atomic<std::uint32_t>> SliceStore::historyWrites (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    // The lock guards only the map. The counter is atomic and jointly owned, so its holder can
    // read it on another thread without the lock, even after the store is destroyed.
    return writesOf (key);
}

void SliceStore::countHistoryWrite (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    // A key nobody has asked about yet gets its counter here, which then goes from 0 to 1.
    writesOf (key)->fetch_add (1u);
}

} // namespace tsr
