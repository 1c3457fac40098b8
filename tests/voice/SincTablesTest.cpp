#include "VoiceTestSupport.h"

#include "engine/dsp/SincTables.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace
{
using Tables = SincTables;

/** Gain at a frequency (as a fraction of Nyquist) of one phase's 16 taps. */
double phaseGain (int table, int phase, double fractionOfNyquist)
{
    std::complex<double> sum{};
    const float* taps = Tables::get().phase (table, phase);
    for (int i = 0; i < Tables::numTaps; ++i)
        sum += (double)taps[i] * std::polar (1.0, -std::numbers::pi * fractionOfNyquist * i);
    return std::abs (sum);
}

TEST (SincTables, EveryPhaseOfEveryTableSumsToOne)
{
    for (int t = 0; t < Tables::numTables; ++t)
        for (int g = 0; g < Tables::numPhases; ++g)
        {
            const float* taps = Tables::get().phase (t, g);
            double sum = 0.0;
            for (int i = 0; i < Tables::numTaps; ++i)
                sum += taps[i];
            ASSERT_NEAR (sum, 1.0, 1.0e-6) << "table " << t << " phase " << g;
        }
}

// Each table's cutoff is 0.97 − 0.05875 t of Nyquist: well inside the passband every table is
// flat, and the higher the table the more a tone between the cutoffs is cut.
TEST (SincTables, HigherTablesCutLowerAndTableZeroPassesTheMost)
{
    for (int t = 0; t < Tables::numTables; ++t)
        EXPECT_NEAR (phaseGain (t, 128, 0.2), 1.0, 0.01) << "table " << t;

    for (int t = 1; t < Tables::numTables; ++t)
        EXPECT_LT (phaseGain (t, 128, 0.7), phaseGain (t - 1, 128, 0.7)) << "table " << t;
    EXPECT_GT (phaseGain (0, 128, 0.7), 0.9);
    EXPECT_LT (phaseGain (8, 128, 0.95), 0.01);
}

// Phase 256 is phase 0 one frame later: the same taps shifted by one place.
TEST (SincTables, LastPhaseIsTheFirstShiftedByOneTap)
{
    for (int t = 0; t < Tables::numTables; ++t)
    {
        const float* first = Tables::get().phase (t, 0);
        const float* last = Tables::get().phase (t, 256);
        for (int i = 1; i < Tables::numTaps; ++i)
            EXPECT_NEAR (last[i], first[i - 1], 1.0e-6f);
    }
}

// A tone at a fifth of Nyquist read at fractional positions comes back as the continuous sine.
TEST (SincTables, ReadsABandLimitedToneBetweenItsSamples)
{
    const auto tone = test::fx::sine (4800.0, 48000.0, 200, 1.0f);
    for (const double x : {50.0, 50.25, 77.5, 101.999, 123.0625})
    {
        const double expected = std::sin (2.0 * std::numbers::pi * 4800.0 * x / 48000.0);
        EXPECT_NEAR (Tables::get().read (tone.data(), x, 0), expected, 2.0e-3) << "at " << x;
    }
}

} // namespace
} // namespace tsr::dsp
