// The texts the chassis prints: where the subtitle starts, the page and pad titles, and the
// lines of the pad info block in the pad view and in the sample-bank view.
#include "ui/editor/ChassisText.h"
#include "ui/look/Wordmark.h"
#include "engine/model/PadParamRules.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace tsr::ui;

// The subtitle's x is the larger of 330 and the wordmark's width plus 30, so the two rules meet at
// a width of 300.
TEST (ChassisTextTest, SubtitleStartsAt330OrThirtyAfterAWideWordmark)
{
    struct Case
    {
        float wordmark, x;
    };
    // 300 and 300.5 stand on either side of that meeting point: 300 + 30 is still 330, while 300.5
    // + 30 gives 330.5.
    constexpr std::array<Case, 5> cases{
        {{0.0f, 330.0f}, {250.0f, 330.0f}, {300.0f, 330.0f}, {300.5f, 330.5f}, {420.0f, 450.0f}}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (subtitleX (c.wordmark), c.x) << "wordmark " << c.wordmark;
    // The chassis wordmark is narrower than 300 units, so its subtitle starts at 330.
    EXPECT_FLOAT_EQ (subtitleX (wordmarkWidth()), 330.0f);
}

TEST (ChassisTextTest, EngineLineEndsWithTheRunningVersion)
{
    // The version is written out as a literal, so this line has to change along with the version
    // the program reports.
    EXPECT_EQ (engineLine(), "32-BIT FLOAT ENGINE   1.6.5");
}

TEST (ChassisTextTest, PageTitlesClampTheirIndex)
{
    struct Case
    {
        int page;
        const char* title;
    };
    // Pages 0 to 5 have titles of their own; 7 falls back to the last one and both negative pages
    // to the first, so an index out of range still gives a title.
    constexpr std::array<Case, 9> cases{{{0, "PAD"},
                                         {1, "FX CHAIN"},
                                         {2, "SEQUENCER"},
                                         {3, "MIDI"},
                                         {4, "PROJECT"},
                                         {5, "HELP"},
                                         {7, "HELP"},
                                         {-1, "PAD"},
                                         {-100, "PAD"}}};
    for (const auto& c : cases)
        EXPECT_EQ (pageTitle (c.page), c.title) << "page " << c.page;
}

TEST (ChassisTextTest, PadsTitleNamesTheSampleBankOrTheOctave)
{
    struct Case
    {
        bool sampleBankView;
        int sampleBank;
        bool instrument;
        int octave;
        const char* title;
    };
    // The sample-bank view wins over instrument mode, and instrument mode over plain PADS. Inputs
    // the chosen title doesn't use are ignored: octave 2 with the instrument off still gives PADS.
    // Only a positive octave gets a sign added, and bank 7 becomes the letter H.
    constexpr std::array<Case, 8> cases{{{false, 0, true, 0, "OCT 0"},
                                         {false, 0, true, 2, "OCT +2"},
                                         {false, 0, true, -1, "OCT -1"},
                                         {false, 5, true, -3, "OCT -3"},
                                         {false, 0, false, 2, "PADS"},
                                         {true, 0, false, 0, "SAMPLES  -  BANK A  (CTRL)"},
                                         {true, 7, true, 1, "SAMPLES  -  BANK H  (CTRL)"},
                                         {true, 2, true, 1, "SAMPLES  -  BANK C  (CTRL)"}}};
    for (const auto& c : cases)
        EXPECT_EQ (padsTitle (c.sampleBankView, c.sampleBank, c.instrument, c.octave), c.title) << c.title;
}

TEST (ChassisTextTest, NoteNamesUseSharpsWithMiddleCAsC5)
{
    struct Case
    {
        int note;
        const char* name;
    };
    // The octave is the note divided by 12 with no offset: 127 = 10 * 12 + 7, which is G10. Notes
    // outside 0 to 127 print a dash.
    constexpr std::array<Case, 8> cases{
        {{60, "C5"}, {61, "C#5"}, {36, "C3"}, {0, "C0"}, {69, "A5"}, {127, "G10"}, {-1, "-"}, {128, "-"}}};
    for (const auto& c : cases)
        EXPECT_EQ (midiNoteText (c.note), c.name) << "note " << c.note;
}

TEST (ChassisTextTest, LastHitNamesPadVelocityAndSource)
{
    EXPECT_EQ (lastHitText (0, 100), "A01 VEL 100");
    // Pads count from zero in banks of 16: 17 = 1 * 16 + 1 is the second pad of bank B, printed
    // with two digits.
    EXPECT_EQ (lastHitText (17, 64), "B02 VEL 64");
    struct Case
    {
        int source;
        const char* name;
    };
    // Sources 0 to 4 have names; a lower number reads as the first and a higher one as the last.
    constexpr std::array<Case, 7> cases{
        {{0, "MOUSE"}, {1, "KEYS"}, {2, "MIDI"}, {3, "SEQ"}, {4, "REPEAT"}, {-2, "MOUSE"}, {9, "REPEAT"}}};
    for (const auto& c : cases)
        EXPECT_EQ (triggerSourceName (c.source), c.name) << "source " << c.source;
}

/** A pad with every parameter at the table's default. */
PadDetail defaultPad()
{
    PadDetail pad;
    // Values and table rows share one index, so the bare indices the tests below write to are row
    // numbers of padParamTable.
    for (size_t i = 0; i < pad.values.size(); ++i)
        pad.values[i] = tsr::padParamTable[i].defaultValue;
    return pad;
}

TEST (ChassisTextTest, PadDetailLineWithoutANoteOrKey)
{
    auto pad = defaultPad();
    // With no key set the line ends at VOL. The expected text holds only while the defaults of
    // rows 14 and 0 print the same as 0.
    const auto line = padDetailLine (pad);
    // Trigger mode ONE SHOT and voice mode GLOBAL are the first choices of their rows.
    EXPECT_EQ (line, "NOTE -    ONE SHOT    GLOBAL    CHOKE " + tsr::paramValueToText (14, 0.0f) +
                         "    VOL " + tsr::paramValueToText (0, 0.0f));
}

TEST (ChassisTextTest, PadDetailLineWithNoteModesAndTransposedKey)
{
    auto pad = defaultPad();
    pad.note = 60;
    // A choice parameter holds the index of its choice as a float: 0 was ONE SHOT above, 1 is
    // GATE.
    pad.values[10] = 1.0f; // GATE
    pad.values[13] = 2.0f; // POLY
    pad.values[2] = 2.0f;  // TUNE +2 semitones
    tsr::KeyEstimate aMinor;
    // The tonic counts semitones up from C, so 9 is A.
    aMinor.tonic = 9;
    aMinor.minor = true;
    pad.key = aMinor;
    // The bank's tuning adds to the pad's own: 9 + 2 + 1 = 12, which wraps round to 0, the C
    // expected below.
    pad.bankTune = 1.0f;
    const auto line = padDetailLine (pad);
    // A minor raised by 2 + 1 semitones is C minor.
    EXPECT_TRUE (line.startsWith ("NOTE C5    GATE    POLY    CHOKE ")) << line;
    EXPECT_TRUE (line.endsWith ("    KEY C MIN")) << line;

    // Fine tune counts in cents: +100 cents is one more semitone.
    pad.values[3] = 100.0f;
    EXPECT_TRUE (padDetailLine (pad).endsWith ("    KEY C# MIN")) << padDetailLine (pad);
}

TEST (ChassisTextTest, InfoBlockFallbacks)
{
    EXPECT_EQ (padNameText (""), "empty pad");
    EXPECT_EQ (padNameText ("Kick"), "Kick");
    EXPECT_EQ (padPathText (""), "drop a file on a pad, or press LOAD");
    EXPECT_EQ (padPathText ("/samples/kick.wav"), "/samples/kick.wav");
}

TEST (ChassisTextTest, SampleBankViewLines)
{
    struct Case
    {
        int slot;
        const char* name;
        const char* code;
        const char* shownName;
    };
    // Slot -1 means no sample is chosen, and a name left over from before is then ignored. A real
    // slot shows its name even when that is empty, without the fallback. Slot 127 = 7 * 16 + 15 is
    // H16.
    constexpr std::array<Case, 4> cases{{{-1, "", "-", "no sample chosen"},
                                         {-1, "stale", "-", "no sample chosen"},
                                         {0, "Break", "A01", "Break"},
                                         {127, "", "H16", ""}}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (slotCodeText (c.slot), c.code) << "slot " << c.slot;
        EXPECT_EQ (slotNameText (c.slot, c.name), c.shownName) << "slot " << c.slot;
    }

    EXPECT_EQ (sampleBankSummary (0, std::nullopt, 0.0), "0 sample(s) in the banks");
    EXPECT_EQ (sampleBankSummary (3, 1.5, 120.0), "3 sample(s) in the banks    1.50 s    120.00 BPM");
    // The length is rounded to two decimals, and a tempo of 1.0 is left out although a length is
    // present.
    EXPECT_EQ (sampleBankSummary (3, 2.126, 1.0), "3 sample(s) in the banks    2.13 s");
    // Without a loaded sample neither length nor tempo is shown.
    EXPECT_EQ (sampleBankSummary (5, std::nullopt, 128.0), "5 sample(s) in the banks");
    EXPECT_EQ (sampleBankHint(),
               "Ctrl+click a pad: that sample (CHOP, FX chain)    Ctrl+bank key: sample bank    "
               "Ctrl+right-click: more");
}

} // namespace
