#include "MissingSamples.h"

#include "engine/model/LoadState.h"
#include "platform/PlatformPaths.h"

#include <algorithm>
#include <array>

namespace tsr
{
namespace
{
/** What finds a missing file again, by where it was; the order is the order of the words. */
enum Finder
{
    relinkMissing, // shown MISSING while RELINK MISSING is lit
    slotBySlot,    // in a slot shown MISSING while RELINK MISSING stays grey, or shown ERROR
    stillLoading,  // on its way: the load ends with the sample or with MISSING
    putBack,       // on a pad shown ERROR, which nothing relinks
    nothing,       // loaded before it went: shown as loaded, looked for by nothing
    numFinders
};

constexpr std::array<const char*, numFinders> advice{
    "RELINK MISSING finds them", "Ctrl+click each slot to relink it",
    "collect again when they finish loading", "put the files back, then collect again",
    "put the files back, then collect again"};

struct Group
{
    int files = 0;
    bool pads = false;
    bool slots = false;
};

Finder finderOf (int state, bool onPad, bool relinkLit)
{
    switch (state)
    {
        case LoadState::fileMissing:
            return onPad || relinkLit ? relinkMissing : slotBySlot;
        case LoadState::loadFailed:
            // RELINK MISSING leaves out what shows ERROR; a slot relinks on Ctrl+click, a pad
            // only loads another file.
            return onPad ? putBack : slotBySlot;
        case LoadState::loading:
            return stillLoading;
        default:
            return nothing;
    }
}

juce::String whereText (Finder finder, const Group& group)
{
    if (finder == nothing)
        return juce::String ("gone since ") +
               (group.pads && group.slots ? "pads and sample slots"
                : group.pads              ? "pads"
                                          : "sample slots") +
               " loaded them";
    const juce::String places = group.pads && group.slots ? "on pads and in sample slots"
                                : group.pads              ? "on pads"
                                                          : "in sample slots";
    return finder == stillLoading ? "still loading " + places : places;
}
} // namespace

void MissingSamples::add (const juce::String& path, bool onPad, int state)
{
    places.push_back ({path, onPad, state});
}

int MissingSamples::count() const
{
    juce::StringArray paths;
    for (const auto& place : places)
        paths.addIfNotAlreadyThere (place.path);
    return paths.size();
}

juce::String MissingSamples::firstName() const
{
    return places.empty() ? juce::String() : platform::fileNameOf (places.front().path);
}

juce::String MissingSamples::whereAndWhatFinds() const
{
    // The PROJECT page lights RELINK MISSING while a pad shows MISSING, and it then looks for
    // the slots' files as well.
    const bool relinkLit =
        std::any_of (places.begin(), places.end(),
                     [] (const Place& p) { return p.onPad && p.state == LoadState::fileMissing; });
    const auto finder = [relinkLit] (const Place& p) { return finderOf (p.state, p.onPad, relinkLit); };

    std::array<Group, numFinders> groups;
    juce::StringArray seen;
    for (const auto& place : places)
    {
        if (seen.contains (place.path))
            continue;
        seen.add (place.path);

        // A file is told by the place that finds it soonest; the places that still hold it from
        // memory or wait for it keep doing so, and are not what the words are about.
        const auto samePath = [&place] (const Place& p) { return p.path == place.path; };
        auto best = nothing;
        for (const auto& other : places)
            if (samePath (other))
                best = std::min (best, finder (other));
        auto& group = groups[best];
        ++group.files;
        for (const auto& other : places)
            if (samePath (other) && finder (other) == best)
                (other.onPad ? group.pads : group.slots) = true;
    }

    juce::StringArray parts;
    int only = -1;
    for (int f = 0; f < numFinders; ++f)
        if (groups[(size_t)f].files > 0)
        {
            parts.add (juce::String (groups[(size_t)f].files) + " " +
                       whereText ((Finder)f, groups[(size_t)f]) + " (" + advice[(size_t)f] + ")");
            only = f;
        }

    if (parts.size() != 1)
        return parts.isEmpty() ? juce::String() : ": " + parts.joinIntoString ("; ") + ".";

    const juce::String what = advice[(size_t)only];
    return ", " + whereText ((Finder)only, groups[(size_t)only]) + ". " +
           what.substring (0, 1).toUpperCase() + what.substring (1) + ".";
}

} // namespace tsr
