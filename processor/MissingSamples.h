#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tsr
{

/** The sample files a collect finds gone, with the pads and sample slots that name them, and
    the words that say where they were and what finds them again. That depends on the place
    and its load state: RELINK MISSING looks for the files of every pad and slot that shows
    MISSING, but the PROJECT page lights it only while a pad does, so a slot alone is relinked
    by hand, as a slot that failed to load (ERROR) always is; a pad that failed to load is
    relinked by nothing; a load still on its way ends with the sample or with MISSING; and a
    pad or slot that loaded its file before it went plays it from memory, shows no MISSING, and
    nothing looks for it. The words point to RELINK MISSING only where it will find the files.
    Message thread. */
class MissingSamples
{
public:
    /** A path a pad (else a sample slot) names whose file is not there, with that pad's or
        slot's LoadState. */
    void add (const juce::String& path, bool onPad, int state);

    bool isEmpty() const noexcept { return places.empty(); }

    /** The number of different paths. */
    int count() const;

    /** The file name of the first path added. */
    juce::String firstName() const;

    /** What follows the count and the first name: where the files were and what finds them,
        one group of files at a time when they differ, for example ", on pads. RELINK MISSING
        finds them." */
    juce::String whereAndWhatFinds() const;

private:
    struct Place
    {
        juce::String path;
        bool onPad;
        int state;
    };
    std::vector<Place> places;
};

} // namespace tsr
