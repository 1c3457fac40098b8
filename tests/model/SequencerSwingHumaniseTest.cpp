/*
 * Checks how SequencerModel moves notes off the straight grid. Swing is tested as a pure mapping
 * from a beat position to a later one, against a table of worked values. Humanise is tested by
 * filling the current pattern, having the model schedule a stretch of beats, and comparing the
 * result with notes computed by the formulas in the reference namespace. Those formulas are
 * deterministic: the same absolute tick and pad give the same offset and velocity, so results can
 * be compared note by note.
 */
#include "engine/model/SequencerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace tsr
{
namespace
{
// Positions are in beats. For division 2 a step is 0.25 beat, so 3.75 is the second step of the
// pair starting at 3.5 and swings to 3.5 + 1.5 * 0.25 = 3.875.
struct SwingCase
{
    int division;
    float swing;
    double position;
    double swung;
};

// Worked by hand: a pair of steps is stretched to g = swing / 50 steps, then 2 - g.
constexpr std::array swingCases{
    SwingCase{2, 75.0f, 0.25, 0.375},   // second 16th starts 1.5 steps into the pair
    SwingCase{2, 75.0f, 0.125, 0.1875}, // half way through the first step: 0.75 steps
    SwingCase{2, 75.0f, 0.375, 0.4375}, // half way through the second: 1.5 + 0.25 steps
    SwingCase{2, 75.0f, 0.5, 0.5},      // pairs start unmoved
    SwingCase{2, 75.0f, 3.75, 3.875},
    SwingCase{2, 80.0f, 0.25, 0.375},          // above 75 acts as 75
    SwingCase{2, 60.0f, 0.25, 0.3},            // g = 1.2
    SwingCase{2, 60.0f, 0.375, 0.4},           // 1.2 + 0.8 / 2 steps
    SwingCase{2, 50.0f, 0.25, 0.25},           // straight
    SwingCase{2, 50.01f, 0.25, 0.25},          // not above the threshold
    SwingCase{1, 75.0f, 1.0 / 3.0, 1.0 / 3.0}, // triplet divisions never swing
    SwingCase{3, 75.0f, 1.0 / 6.0, 1.0 / 6.0},
    SwingCase{0, 75.0f, 0.5, 0.75}, // 1/8: the pair is one beat
    SwingCase{0, 75.0f, 1.5, 1.75},
    SwingCase{4, 75.0f, 0.125, 0.1875},   // 1/32
    SwingCase{5, 62.5f, 0.0625, 0.078125} // 1/64, g = 1.25
};

TEST (SequencerSwing, MovesTheSecondStepOfEveryPair)
{
    SequencerModel model;

    for (const auto& c : swingCases)
    {
        model.division = c.division;
        model.swing = c.swing;
        EXPECT_NEAR (model.applySwing (c.position), c.swung, 1e-12)
            << "division " << c.division << " swing " << c.swing << " at " << c.position;
    }
}

// The humanise formulas, written out again from their definition.
namespace reference
{
// Relies on 32-bit unsigned arithmetic wrapping around, so a wider type would give other values.
std::uint32_t hash (std::uint32_t x)
{
    x = x ^ (x >> 15);
    x = x * 0x2c1b3c6du;
    x = x ^ (x >> 12);
    x = x * 0x297a2d39u;
    return x ^ (x >> 15);
}

// Keeps the top 24 bits of the hash, which gives 0 up to just under 2 after scaling, then shifts
// that to the range from -1 up to but not including 1.
double u (std::uint32_t h)
{
    return std::ldexp (static_cast<double> (hash (h) >> 8), -23) - 1.0;
}

// A negative beat number wraps to a large unsigned value, so passes before beat 0 also get well
// defined noise. The multiplication binds before the exclusive or.
double n (std::int64_t k)
{
    return u (static_cast<std::uint32_t> (k) * 0x9e3779b1u ^ 0x582956eeu);
}

double jitter (std::int64_t absTick, int pad)
{
    return u (static_cast<std::uint32_t> (absTick) * 0x9e3779b1u ^
              (static_cast<std::uint32_t> (pad) * 0xca7ee49fu + 0x6b41c904u));
}

// Blends smoothly between the noise of the two surrounding whole beats and takes no pad, so notes
// at one beat share it. The floor matters below zero: beat -0.25 gives k = -1 and f = 0.75, where
// a plain cast would give k = 0.
double drift (double beat)
{
    const auto k = static_cast<std::int64_t> (std::floor (beat));
    const auto f = beat - std::floor (beat);
    const auto smooth = f * f * (3.0 - 2.0 * f);
    return n (k) + smooth * (n (k + 1) - n (k));
}

// The weights 0.7 and 0.3 add up to 1, so the sum stays within one unit either way. Multiplying by
// the tempo makes the limit constant in time: at 120 BPM it is 0.076 beats, which is 38 ms.
double offsetBeats (double beat, std::int64_t absTick, int pad, double amount, double tempo)
{
    return amount > 0.0 ? (0.7 * drift (beat) + 0.3 * jitter (absTick, pad)) * amount * tempo * 0.000633333
                        : 0.0;
}

float velocity (int stored, std::int64_t absTick, int pad, double amount)
{
    if (amount <= 0.0)
        return static_cast<float> (stored / 127.0);

    const auto h = hash ((0x9e3779b1u - static_cast<std::uint32_t> (absTick) * 0x255992edu) ^
                         (static_cast<std::uint32_t> (pad) * 0x378d8469u + 0x8bfe8bc8u));
    // w runs from 0 to just under 0.6, so at full amount the stored velocity is scaled by 0.7 to
    // 1.3.
    const auto w = std::ldexp (static_cast<double> (h >> 8), -24) * 0.6;
    const auto v = (1.0 + (w - 0.3) * amount) * stored / 127.0;
    // The clamp is needed at both ends: a stored 127 can be scaled above 1, and a stored 1 below
    // 1/127.
    return static_cast<float> (std::min (1.0, std::max (1.0 / 127.0, v)));
}
} // namespace reference

struct PatternNote
{
    int pad;
    int tick;
    int velocity;
};

// One 4/4 bar; pads 0 and 1 share ticks 0 and 1000 so their drift is common.
constexpr std::array patternNotes{
    PatternNote{0, 0, 100},      PatternNote{1, 0, 64},    PatternNote{0, 1000, 127},
    PatternNote{1, 1000, 1},     PatternNote{0, 2880, 90}, PatternNote{300, 3839, 50},
    PatternNote{415, 1919, 110},
};

// Four beats of 960 ticks, the length of one pass through the pattern.
constexpr int barTicks = 3840;

struct HumaniseCase
{
    double time;
    double velocity;
    double tempo;
};

// Time and velocity are also switched on separately, which shows that neither depends on the
// other. The amounts are exact as floats, so storing them in the model loses nothing.
constexpr std::array humaniseCases{
    HumaniseCase{0.0, 0.0, 120.0}, HumaniseCase{1.0, 1.0, 120.0}, HumaniseCase{0.5, 0.25, 174.0},
    HumaniseCase{1.0, 0.0, 60.0},  HumaniseCase{0.0, 1.0, 90.0},
};

struct SequencerHumaniseTest : testing::Test
{
    std::unique_ptr<SequencerModel> model = std::make_unique<SequencerModel>();

    void SetUp() override
    {
        for (const auto& n : patternNotes)
            model->currentPattern()->addEvent (n.pad, {n.tick, 120, n.velocity, false});
    }

    // The notes due in [from, to): the model's schedule, sorted for comparison.
    std::vector<ScheduledNote> schedule (double from, double to, double tempo)
    {
        int count = 0;
        model->scheduleBlock (from, to, tempo, count);
        const auto notes = model->getSchedule().first (static_cast<std::size_t> (count));
        // The notes are copied so that sorting does not reorder the model's own schedule.
        std::vector<ScheduledNote> sorted (notes.begin(), notes.end());
        std::sort (sorted.begin(), sorted.end(), [] (auto& a, auto& b) { return a.onBeat < b.onBeat; });
        return sorted;
    }

    // What the formulas say for passes -1..2, keeping the notes that land in [from, to).
    static std::vector<ScheduledNote> expected (double from, double to, const HumaniseCase& c)
    {
        std::vector<ScheduledNote> notes;

        // These passes cover beats -4 to 12, enough for the window of -1 to 9 because an offset is
        // only about 0.11 beats even at 174 BPM.
        for (std::int64_t pass = -1; pass <= 2; ++pass)
        {
            for (const auto& n : patternNotes)
            {
                const auto grid = static_cast<double> (pass * 4) + n.tick / 960.0;
                // Counts ticks across passes, so tick 1000 is 4840 in pass 1 and -2840 in pass -1.
                // This is what makes a repeated note vary.
                const auto absTick = pass * barTicks + n.tick;
                const auto on = grid + reference::offsetBeats (grid, absTick, n.pad, c.time, c.tempo);

                // The window is tested after the offset is added, as a note may cross either edge.
                if (on >= from && on < to)
                    notes.push_back ({on, n.pad, reference::velocity (n.velocity, absTick, n.pad, c.velocity),
                                      on + 120 / 960.0});
            }
        }

        std::sort (notes.begin(), notes.end(), [] (auto& a, auto& b) { return a.onBeat < b.onBeat; });
        return notes;
    }
};

TEST_F (SequencerHumaniseTest, MatchesTheFormulasOverSeveralPasses)
{
    for (const auto& c : humaniseCases)
    {
        SCOPED_TRACE (testing::Message()
                      << "time " << c.time << " velocity " << c.velocity << " tempo " << c.tempo);
        model->humaniseTime = static_cast<float> (c.time);
        model->humaniseVelocity = static_cast<float> (c.velocity);

        const auto got = schedule (-1.0, 9.0, c.tempo);
        const auto want = expected (-1.0, 9.0, c);
        // Stops here on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ (got.size(), want.size());

        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].pad, want[i].pad);
            EXPECT_NEAR (got[i].onBeat, want[i].onBeat, 1e-12);
            EXPECT_NEAR (got[i].offBeat, want[i].offBeat, 1e-12);
            EXPECT_FLOAT_EQ (got[i].velocity, want[i].velocity);
        }
    }
}

TEST_F (SequencerHumaniseTest, WithoutHumaniseNotesSitOnTheGridAtTheirStoredVelocity)
{
    for (const auto& note : schedule (0.0, 4.0, 120.0))
    {
        // Tick 1000 becomes 1.04166… beats and may not come back as exactly 1000, hence the
        // rounding before the integer comparison below.
        const auto tick = note.onBeat * 960.0;
        EXPECT_NEAR (tick, std::round (tick), 1e-9);

        const auto stored = std::find_if (
            patternNotes.begin(), patternNotes.end(),
            [&] (auto& n) { return n.pad == note.pad && n.tick == static_cast<int> (std::round (tick)); });
        ASSERT_NE (stored, patternNotes.end());
        EXPECT_EQ (note.velocity, static_cast<float> (stored->velocity / 127.0));
    }
}

TEST_F (SequencerHumaniseTest, StaysWithinItsBoundsAndDiffersPerPassButDriftsTogether)
{
    constexpr double tempo = 120.0;
    model->humaniseTime = 1.0f;
    model->humaniseVelocity = 1.0f;

    const auto notes = schedule (-1.0, 9.0, tempo);
    const auto scale = tempo * 0.000633333;

    // At full amount a note moves at most 38 ms from its grid position.
    for (const auto& note : notes)
    {
        auto nearest = 1e9;
        for (int pass = -1; pass <= 2; ++pass)
            for (const auto& n : patternNotes)
                if (n.pad == note.pad)
                    nearest = std::min (nearest, std::abs (note.onBeat - (pass * 4 + n.tick / 960.0)));

        // Converts beats to seconds. A pad's grid positions are at least a beat apart, so the
        // nearest one is the note's own.
        EXPECT_LE (nearest * 60.0 / tempo, 0.038);
    }

    // Pad 0 at tick 1000 in passes 0 and 1: the same note, a different jitter.
    const auto offsetOf = [&] (int pad, double grid)
    {
        for (const auto& note : notes)
            if (note.pad == pad && std::abs (note.onBeat - grid) < 0.1)
                return note.onBeat - grid;
        ADD_FAILURE() << "no note of pad " << pad << " near " << grid;
        return 0.0;
    };

    const auto grid0 = 1000 / 960.0;
    const auto grid1 = 4.0 + grid0;
    EXPECT_NE (offsetOf (0, grid0), offsetOf (0, grid1));

    // Pads 0 and 1 on one tick: removing each pad's jitter leaves the same drift.
    const auto drift0 = offsetOf (0, grid0) - 0.3 * reference::jitter (1000, 0) * scale;
    const auto drift1 = offsetOf (1, grid0) - 0.3 * reference::jitter (1000, 1) * scale;
    EXPECT_NEAR (drift0, drift1, 1e-12);
    // Without differing jitters, the equal drifts above would not show that the jitter depends on
    // the pad.
    EXPECT_NE (reference::jitter (1000, 0), reference::jitter (1000, 1));
}
} // namespace
} // namespace tsr
