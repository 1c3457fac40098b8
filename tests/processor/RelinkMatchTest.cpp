// RELINK MISSING among several files of one name: the file whose folders, read upward from it,
// agree with the missing path's furthest is taken, the first of the walk among equals; the
// status line says when a name had several candidates.

#include "processor/ProjectJobs.h"
#include "processor/RelinkIndex.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
struct MatchCase
{
    const char* missing;
    std::array<const char*, 3> candidates; // nullptr ends the list
    int chosen;                            // index into candidates, -1 for none
};

constexpr std::array matchCases{
    // Two "Kick 01.wav" from different packs each find their own pack.
    MatchCase{"/old/Packs/808/Kick 01.wav", {"/lib/909/Kick 01.wav", "/lib/808/Kick 01.wav", nullptr}, 1},
    MatchCase{"/old/Packs/909/Kick 01.wav", {"/lib/909/Kick 01.wav", "/lib/808/Kick 01.wav", nullptr}, 0},
    // More folders in agreement win over fewer.
    MatchCase{
        "/a/Samples/Drums/kick.wav", {"/x/Drums/kick.wav", "/y/Samples/Drums/kick.wav", "/z/kick.wav"}, 1},
    // Agreement counts upward from the file's own folder without gaps.
    MatchCase{"/a/Drums/Kicks/kick.wav", {"/l/Drums/Other/kick.wav", "/l/Kicks/kick.wav", nullptr}, 1},
    // A path saved on Windows, folder names in other case.
    MatchCase{"C:\\Packs\\DRUMS\\kick.wav", {"/lib/other/kick.wav", "/lib/drums/kick.wav", nullptr}, 1},
    MatchCase{"/Packs/Drums/kick.wav", {"D:\\lib\\Other\\kick.wav", "D:\\lib\\drums\\kick.wav", nullptr}, 1},
    // No folder in agreement, or equal agreement: the first of the walk.
    MatchCase{"/old/kick.wav", {"/lib/a/kick.wav", "/lib/b/kick.wav", nullptr}, 0},
    MatchCase{"/old/Drums/kick.wav", {"/lib/a/Drums/kick.wav", "/lib/b/Drums/kick.wav", nullptr}, 0},
    MatchCase{"kick.wav", {"/lib/a/kick.wav", "/lib/b/kick.wav", nullptr}, 0},
    // One candidate is taken whatever its folders; none gives nothing.
    MatchCase{"/old/Drums/kick.wav", {"/lib/elsewhere/kick.wav", nullptr, nullptr}, 0},
    MatchCase{"/old/Drums/kick.wav", {nullptr, nullptr, nullptr}, -1},
};

TEST (RelinkMatchTest, TheCandidateWhoseFoldersAgreeFurthestIsTaken)
{
    for (const auto& c : matchCases)
    {
        juce::StringArray candidates;
        for (const auto* path : c.candidates)
            if (path != nullptr)
                candidates.add (path);
        const juce::String expected = c.chosen < 0 ? "" : c.candidates[(size_t)c.chosen];
        EXPECT_EQ (tsr::RelinkIndex::bestMatch (c.missing, candidates), expected) << c.missing;
    }
}

// It also names the files found that were already in use, and so kept their own tune, tempo
// factor and slices instead of the lost ones'.
TEST (RelinkMatchTest, TheStatusSaysWhenANameHadSeveralCandidatesOrAFileKeptItsOwnSettings)
{
    struct StatusCase
    {
        int count;
        std::map<juce::String, int> choices;
        juce::StringArray kept;
        const char* text;
    };
    const std::array cases{
        StatusCase{0, {}, {}, "No missing files found in that folder."},
        StatusCase{3, {}, {}, "Relinking 3 file(s)..."},
        StatusCase{2,
                   {{"Kick 01.wav", 2}},
                   {},
                   "Relinking 2 file(s)... Kick 01.wav was in 2 places: took the best folder match."},
        StatusCase{5,
                   {{"Kick 01.wav", 2}, {"snare.wav", 4}},
                   {},
                   "Relinking 5 file(s)... 2 names were in several places: took the best folder matches."},
        StatusCase{2,
                   {},
                   {"Hat.wav"},
                   "Relinking 2 file(s)... Hat.wav is already in use: the sample keeps its own tune, tempo "
                   "and slices."},
        StatusCase{
            4,
            {{"Kick 01.wav", 2}},
            {"Hat.wav", "Ride.wav"},
            "Relinking 4 file(s)... Kick 01.wav was in 2 places: took the best folder match. 2 files are "
            "already in use: their samples keep their own tune, tempo and slices."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ProjectJobs::relinkStatus (c.count, c.choices, c.kept), juce::String (c.text));
}

} // namespace
