// The display's information line and header name as pure functions of a pad's facts.
#include "ui/panels/DisplayText.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
TEST (DisplayInfoLineTest, ComposesRateChannelsLengthTempoAndKey)
{
    struct Case
    {
        double rate;
        int channels, bits, frames;
        float srcBpm;
        double detectedBpm;
        int slice;
        const char* key;
        const char* bank;
        const char* text;
    };
    // The unit and the decimals are chosen from the exact length before it is rounded, so 47999
    // frames at 48 kHz (999.98 ms) print as 1000 ms and not as 1.000 s. Zero bits leave out the
    // bit depth, and empty key or bank texts leave out their parts. A detected tempo carries a
    // tilde and gives way to a source tempo, as 93.00 does over 120.5. Slices count from 0, with
    // -1 for none, so slice 2 reads SLICE 3.
    const std::array<Case, 10> cases{{
        {44100, 2, 24, 22050, 0, 0, -1, "", "", "44.1 kHz  STEREO  24-BIT  500 ms"},
        {48000, 1, 0, 47999, 0, 0, -1, "", "", "48.0 kHz  MONO  1000 ms"}, // just below 1 s
        {48000, 1, 16, 48000, 0, 0, -1, "", "", "48.0 kHz  MONO  16-BIT  1.000 s"},
        {48000, 1, 16, 479999, 0, 0, -1, "", "", "48.0 kHz  MONO  16-BIT  10.000 s"}, // 9.99998 s, 3 decimals
        {48000, 1, 16, 480000, 0, 0, -1, "", "", "48.0 kHz  MONO  16-BIT  10.00 s"},
        {96000, 2, 32, 96, 0, 0, -1, "", "", "96.0 kHz  STEREO  32-BIT  1 ms"},
        {44100, 2, 24, 88200, 0, 120.5, -1, "", "", "44.1 kHz  STEREO  24-BIT  2.000 s  ~120.50 BPM"},
        {44100, 2, 24, 88200, 93.0f, 120.5, -1, "", "", "44.1 kHz  STEREO  24-BIT  2.000 s  93.00 BPM"},
        {44100, 2, 24, 88200, 1.0f, 0.5, 2, "", "", "44.1 kHz  STEREO  24-BIT  2.000 s  SLICE 3"},
        {44100, 1, 24, 4410, 0, 0, -1, "A MIN", "+2 st",
         "44.1 kHz  MONO  24-BIT  100 ms  KEY A MIN  BANK +2 st"},
    }};
    for (const auto& c : cases)
    {
        // Fresh facts for each row, so no value from the row before can reach the next line.
        tsr::ui::SampleFacts facts;
        facts.sampleRate = c.rate;
        facts.channels = c.channels;
        facts.bits = c.bits;
        facts.regionFrames = c.frames;
        facts.sourceBpm = c.srcBpm;
        facts.detectedBpm = c.detectedBpm;
        facts.slice = c.slice;
        facts.keyText = c.key;
        facts.bankTuneText = c.bank;
        EXPECT_EQ (tsr::ui::sampleInfoLine (facts), juce::String (c.text));
    }
}

TEST (DisplayHeaderTextTest, NamesThePadByItsState)
{
    // A missing file is named by its file name whichever separator its path uses: projects
    // made on Windows carry backslash paths onto every system. A load pending for the pad (a
    // file dropped or loaded onto it, still decoding) says so whatever the pad holds meanwhile.
    struct Case
    {
        // The first five fields are the input; text and alert are what the header must say and
        // whether it is flagged as a problem.
        int state;
        bool pending;
        const char* label;
        const char* path;
        const char* error;
        const char* text;
        bool alert;
    };
    // The last four rows repeat the empty, loaded, missing and failed states with a load pending.
    // It outranks each of them and also drops the alert, so a missing Hat.flac reads LOADING...
    // with alert false. Without it, a missing file shows only the last part of its path, a failed
    // one shows its error text instead of its path, and a loaded pad shows its label.
    const std::array<Case, 11> cases{{
        {tsr::LoadState::loading, false, "Kick", "", "", "LOADING...", false},
        {tsr::LoadState::fileMissing, false, "", "C:\\Samples\\Drums\\Kick 01.wav", "", "MISSING: Kick 01.wav",
         true},
        {tsr::LoadState::fileMissing, false, "", "/home/me/Samples/Snare.wav", "", "MISSING: Snare.wav", true},
        {tsr::LoadState::fileMissing, false, "", "Hat.flac", "", "MISSING: Hat.flac", true},
        {tsr::LoadState::loadFailed, false, "", "/x/y.wav", "not an audio file", "ERROR: not an audio file", true},
        {tsr::LoadState::empty, false, "", "", "", "- EMPTY PAD -", false},
        {tsr::LoadState::loaded, false, "My Kick", "", "", "My Kick", false},
        {tsr::LoadState::empty, true, "", "", "", "LOADING...", false},
        {tsr::LoadState::loaded, true, "My Kick", "", "", "LOADING...", false},
        {tsr::LoadState::fileMissing, true, "", "Hat.flac", "", "LOADING...", false},
        {tsr::LoadState::loadFailed, true, "", "/x/y.wav", "not an audio file", "LOADING...", false},
    }};
    for (const auto& c : cases)
    {
        // A record built by hand is enough: the header text needs no processor or pad table, only
        // the record and the pending flag.
        tsr::PadRecord record;
        record.state = c.state;
        record.label = c.label;
        record.filePath = c.path;
        record.error = c.error;
        // Starts as the opposite of the expected value, so a row passes only if the call writes
        // the flag itself, for false as well as for true.
        bool alert = !c.alert;
        EXPECT_EQ (tsr::ui::padHeaderText (record, c.pending, alert), juce::String (c.text))
            << c.path << (c.pending ? " pending" : "");
        EXPECT_EQ (alert, c.alert) << c.text;
    }
}

} // namespace
