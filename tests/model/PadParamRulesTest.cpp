/*
 * Pins down how pad parameters are found by id, clamped and rounded, mapped to a position from 0
 * to 1 and back, written as text, and reported as active or idle. Fixed cases run through loops
 * that stream the id or index into the failure message, and two sweeps take their ranges from
 * padParamTable itself. Clamp and mapping cases name rows by raw index and so depend on the
 * table's order, while text and activity cases go through idx and follow an id wherever its row
 * moves.
 */
#include "engine/model/PadParamRules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace tsr
{
namespace
{
// NaN fails each ordered comparison, so a plain min and max could let it through; the cases below
// require a defined result for it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// EXPECT_GE records the failure but lets the test go on, so an unknown id still returns -1. Ids
// used to write into a values array must therefore exist in the table.
int idx (const char* id)
{
    const auto index = paramIndexForId (id);
    EXPECT_GE (index, 0) << id;
    return index;
}

TEST (PadParamRules, LooksUpIdsExactly)
{
    // A miss is -1, so 0 stays a valid answer for the first row. Case and trailing spaces count.
    EXPECT_EQ (paramIndexForId ("volume"), 0);
    EXPECT_EQ (paramIndexForId ("rev_mix"), 115);
    EXPECT_EQ (paramIndexForId ("dly_div"), 100);
    EXPECT_EQ (paramIndexForId ("Volume"), -1);
    EXPECT_EQ (paramIndexForId (""), -1);
    EXPECT_EQ (paramIndexForId ("volume "), -1);

    // Looking up a row's own id must lead back to that row, which also fails if two rows share an
    // id.
    for (int i = 0; i < numPadParams; ++i)
        EXPECT_EQ (paramIndexForId (padParamTable[(size_t) i].id), i);
}

struct ClampCase
{
    int index;
    float value;
    float expected;
};

TEST (PadParamRules, ClampsAndRoundsDiscreteRows)
{
    const std::array<ClampCase, 12> cases {{
        { 10, 0.6f, 1.0f },        // playmode: a choice rounds
        { 2, -12.5f, -13.0f },     // tune: step 1, halves away from zero
        { 2, 12.5f, 13.0f },
        { 33, 5.0f, 20.0f },       // flt_cut below range
        { 33, 440.3f, 440.3f },    // continuous rows keep their value
        { 33, 1.0e9f, 20000.0f },
        { 0, nan, -60.0f },        // NaN reads as the lower bound
        { 11, 0.5f, 1.0f },        // switch rounds half up
        { 11, 0.49f, 0.0f },
        { 100, 42.0f, 11.0f },     // dly_div clamps to its last choice
        { -3, 100.0f, 12.0f },     // index below the table reads volume
        { 500, -1.0f, 0.0f },      // above the table reads rev_mix
    }};

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (clampParamValue (c.index, c.value), c.expected) << c.index << " " << c.value;
}

struct MappingCase
{
    int index;
    float value;
    float normalised;
};

TEST (PadParamRules, MapsCentresToHalfTravel)
{
    // Volume runs from -60 to 12, so -9 lies at 51/72 = 0.708 of the range, yet it must map to 0.5
    // because it is the row's centre. Values beyond the range stop at 0 or 1, and NaN reads as the
    // minimum.
    const std::array<MappingCase, 8> cases {{
        { 0, -9.0f, 0.5f },        // volume centre
        { 33, 1000.0f, 0.5f },     // flt_cut centre
        { 6, 0.25f, 0.25f },       // sustain is linear
        { 0, -60.0f, 0.0f },
        { 0, 12.0f, 1.0f },
        { 0, nan, 0.0f },
        { 0, 100.0f, 1.0f },
        { 1, 0.0f, 0.5f },         // pan: centre 0 means linear
    }};

    for (const auto& c : cases)
        EXPECT_NEAR (paramValueToNormalised (c.index, c.value), c.normalised, 1.0e-5f) << c.index << " " << c.value;

    // On the way back the position is limited too: -3 acts as 0 and gives the minimum, and so does
    // NaN.
    EXPECT_FLOAT_EQ (paramNormalisedToValue (0, 1.0f), 12.0f);
    EXPECT_FLOAT_EQ (paramNormalisedToValue (0, -3.0f), -60.0f);
    EXPECT_FLOAT_EQ (paramNormalisedToValue (0, nan), -60.0f);
    EXPECT_NEAR (paramNormalisedToValue (33, 0.5f), 1000.0f, 0.05f);
}

// The skew is independent of the code: position = proportion ^ (ln 0.5 / ln((c - min) / (max - min))).
TEST (PadParamRules, SkewFollowsTheCentreFormula)
{
    for (int i = 0; i < numPadParams; ++i)
    {
        const auto& row = padParamTable[(size_t) i];
        const double span = (double) row.max - row.min;
        // A centre of 0 marks a linear row, whose skew of 1 leaves the proportion as it is. For
        // volume the skew is ln 0.5 / ln(51/72), about 2.01, so a proportion of 0.1 lands near
        // 0.0098.
        const double skew = row.centre != 0.0f ? std::log (0.5) / std::log ((row.centre - row.min) / span) : 1.0;

        for (const double p : { 0.1, 0.37, 0.8 })
        {
            const auto value = (float) (row.min + span * p);
            EXPECT_NEAR (paramValueToNormalised (i, value), std::pow (p, skew), 1.0e-4) << row.id;
        }
    }
}

TEST (PadParamRules, NormalisedMappingRoundTrips)
{
    for (int i = 0; i < numPadParams; ++i)
    {
        for (int k = 0; k <= 20; ++k)
        {
            const auto position = (float) k / 20.0f;
            const auto value = paramNormalisedToValue (i, position);
            EXPECT_NEAR (paramValueToNormalised (i, value), position, 2.0e-4f) << padParamTable[(size_t) i].id;

            // Discrete rows are snapped by clamping, never by the mapping itself.
            const auto legal = clampParamValue (i, value);
            // Clamping must be idempotent: a value that was snapped once has to come out exactly
            // equal the second time.
            EXPECT_EQ (clampParamValue (i, legal), legal);
        }
    }
}

TEST (PadParamRules, SplitsChoicesKeepingEmptyNames)
{
    // A copy, so its choices can be replaced while the constant table stays as it is.
    PadParamInfo row = padParamTable[12];
    EXPECT_EQ (paramChoices (row), juce::StringArray ({ "OFF", "FWD", "PING-PONG" }));

    // A choice's value is its position in the list, so dropping the empty name would shift C from
    // 2 to 1.
    row.choices = "A||C";
    EXPECT_EQ (paramChoices (row), juce::StringArray ({ "A", "", "C" }));

    row.choices = nullptr;
    EXPECT_TRUE (paramChoices (row).isEmpty());
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

TEST (PadParamRules, WritesEveryUnitAsTheInstrumentShowsIt)
{
    // The array size is written out: one case too many fails to compile, but one too few leaves a
    // null id at the end, so change 52 together with the list. In the note cases, octaves count
    // from note 0 as C0: 60 / 12 gives C5, and 127 is 10 octaves plus 7 semitones, G10.
    const std::array<TextCase, 52> cases {{
        // unit 0, and the four parameters with texts of their own
        { "eq_mq", 0.9f, "0.90" },
        { "pan", -0.004f, "C" }, { "pan", -0.25f, "L25" }, { "pan", 1.0f, "R100" },
        { "choke", 3.0f, "3" }, { "choke", 0.0f, "OFF" },
        { "velcurve", 0.5f, "HARD 50" }, { "velcurve", -0.3f, "SOFT 30" }, { "velcurve", 0.01f, "LINEAR" },
        { "velcurve", nan, "LINEAR" },
        { "drv_tone", 0.4f, "BRIGHT 40" }, { "drv_tone", -0.3f, "DARK 30" }, { "drv_tone", -0.019f, "FLAT" },
        // 1 decibels; -INF belongs to volume alone
        { "volume", -60.0f, "-INF" }, { "volume", -59.995f, "-INF" }, { "volume", 3.0f, "+3.0 dB" },
        { "volume", 0.0f, "0.0 dB" }, { "volume", -12.5f, "-12.5 dB" }, { "eq_lg", -15.0f, "-15.0 dB" },
        // 2 semitones, 3 cents
        { "tune", 12.0f, "+12 st" }, { "tune", 0.0f, "0 st" }, { "tune", -7.0f, "-7 st" },
        { "tune", 0.5f, "0 st" }, { "tune", 0.51f, "+1 st" }, { "fine", 25.0f, "+25 ct" },
        // 4 milliseconds
        { "attack", 0.5f, "500 us" }, { "attack", 2000.0f, "2.00 s" }, { "attack", 1500.0f, "1.50 s" },
        { "dly_time", 375.0f, "375 ms" }, { "cmp_att", 2.5f, "2.50 ms" },
        // 5 hertz
        { "eq_mf", 1200.0f, "1.20 kHz" }, { "eq_hf", 12000.0f, "12.0 kHz" }, { "col_trf", 150.0f, "150 Hz" },
        { "flt_cut", 20.0f, "20.0 Hz" },
        // 6 percent, 7 speed
        { "dly_fb", 0.35f, "35%" }, { "speed", 1.0f, "x1.00" },
        // 8 choice
        { "dly_div", 7.0f, "1/8D" }, { "flt_type", 9.0f, "HP24" }, { "flt_type", -2.0f, "LP24" },
        // 9 switch
        { "flt_on", 1.0f, "ON" }, { "flt_on", 0.4f, "OFF" },
        // 10 tempo
        { "srcbpm", 0.0f, "AUTO" }, { "srcbpm", 120.0f, "120.00 BPM" },
        // 11 note
        { "rootnote", 60.0f, "C5" }, { "rootnote", 0.0f, "C0" }, { "rootnote", 127.0f, "G10" },
        { "keylow", 61.0f, "C#5" },
        // 12 bits, 13 seconds
        { "lof_bits", 12.0f, "12.0 bit" }, { "rev_decay", 1.8f, "1.80 s" }, { "rev_decay", 12.5f, "12.5 s" },
        // The integers in texts are juce::roundToInt, which rounds exact halves to even,
        // unlike clampParamValue's halves away from zero.
        { "veltovol", 0.125f, "12%" }, { "veltovol", 0.135f, "14%" },
    }};

    for (const auto& c : cases)
        EXPECT_EQ (paramValueToText (idx (c.id), c.value), juce::String (c.text)) << c.id << " " << c.value;
}

TEST (PadParamRules, FormatsFrequencies)
{
    // The format is chosen from the unrounded frequency. 99.96 is still below 100 and keeps its
    // one decimal, giving 100.0 Hz, while 150 prints without decimals.
    const std::array<std::pair<float, const char*>, 7> cases {{
        { 9999.9f, "10.00 kHz" }, // the two-decimal branch rounds up
        { 99.96f, "100.0 Hz" },
        { 12000.0f, "12.0 kHz" },
        { 1200.0f, "1.20 kHz" },
        { 150.0f, "150 Hz" },
        { 20.0f, "20.0 Hz" },
        { 0.5f, "0.5 Hz" },
    }};

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (formatFrequency (hz), juce::String (text)) << hz;
}

struct ActivityCase
{
    const char* id;
    std::vector<std::pair<const char*, float>> settings;
    bool active;
};

TEST (PadParamRules, GreysOutParametersThatDoNothing)
{
    // Neighbouring cases change one setting to show what a parameter depends on. speed needs
    // timemode on and sync off, so adding sync makes it idle again. A raw timemode of 0.6 already
    // counts as on.
    const std::vector<ActivityCase> cases {
        { "decay", {}, false },                               // sustain 100%
        { "decay", { { "sustain", 0.5f } }, true },
        { "release", {}, false },                             // one shot without loop
        { "release", { { "loopmode", 1.0f } }, true },
        { "release", { { "playmode", 1.0f } }, true },
        { "veltofilter", {}, false },
        { "veltofilter", { { "flt_on", 1.0f } }, true },
        { "speed", {}, false },
        { "speed", { { "timemode", 1.0f } }, true },
        { "speed", { { "timemode", 1.0f }, { "sync", 1.0f } }, false },
        { "srcbpm", { { "sync", 1.0f } }, true },
        { "grain", { { "timemode", 0.6f } }, true },
        { "rootnote", {}, false },
        { "keytrack", { { "chromatic", 1.0f } }, true },
        { "cmp_att", {}, false },                             // GLUE
        { "cmp_att", { { "cmp_model", 1.0f } }, true },
        { "cmp_ratio", { { "cmp_model", 4.0f } }, false },   // CHARACTER
        { "cmp_ratio", { { "cmp_model", 2.0f } }, true },
        { "cho_mix", { { "cho_mode", 3.0f } }, false },      // VIBRATO is wet only
        { "cho_mix", {}, true },
        { "dly_time", {}, false },                            // synced by default
        { "dly_div", {}, true },
        { "dly_time", { { "dly_sync", 0.0f } }, true },
        { "dly_wow", { { "dly_model", 2.0f } }, false },     // CLEAN
        { "dly_wow", { { "dly_model", 3.0f } }, false },     // RHYTHMIC
        { "dly_wow", {}, true },
        { "volume", {}, true },
    };

    for (const auto& c : cases)
    {
        // Rebuilt from the defaults for each case, so settings from one case can't reach the next.
        std::array<float, numPadParams> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = padParamTable[i].defaultValue;
        for (const auto& [id, value] : c.settings)
            values[(size_t) idx (id)] = value;

        EXPECT_EQ (isParamActive (idx (c.id), values), c.active) << c.id;
    }

    // Indices on either side of the table, 116 being the first past its end, must be accepted and
    // count as active.
    std::array<float, numPadParams> values {};
    EXPECT_TRUE (isParamActive (-1, values));
    EXPECT_TRUE (isParamActive (116, values));
}

} // namespace
} // namespace tsr
