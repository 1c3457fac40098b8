#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

namespace tsr
{
namespace
{
using namespace test::voice;

// The playback ratio g decides which mip level a voice reads and, for CLEAN, which sinc table
// finishes the job. CLEAN reads level floor (log2 g) at the remaining ratio h = g / 2^level
// through the first table whose stop band begins at the output Nyquist, table
// ceil (16 log2 h); a decimated level at least through table 2 (stop band from 0.458 cycles,
// below its folded residue). Stretch grains decimate from g > 1 the same way but read by
// Hermite interpolation, not through a table; VINTAGE and LO-FI decimate only from g ≥ 4
// (level floor (log2 g) − 1). LO-FI's g includes its own 26040 Hz clock: 48000 / 26040 times
// the ratio.
struct Case
{
    int engine;
    bool stretch;
    double ratio;
    int level;
    int table;
};

constexpr std::array cases{
    Case{0, false, 0.25, 0, 0}, Case{0, false, 1.0, 0, 0},  Case{0, false, 1.5, 0, 10},
    Case{0, false, 1.9, 0, 15}, Case{0, false, 2.0, 1, 2},  Case{0, false, 3.0, 1, 10},
    Case{0, false, 5.0, 2, 6},  Case{0, false, 16.0, 4, 2}, Case{0, false, 40.0, 4, 22},
    Case{1, false, 3.0, 0, 0},  Case{1, false, 4.0, 1, 0},  Case{1, false, 9.0, 2, 0},
    Case{1, false, 64.0, 4, 0}, Case{2, false, 1.0, 0, 0},  Case{2, false, 2.5, 1, 0},
    Case{1, true, 3.0, 1, 0},   Case{2, true, 0.5, 0, 0},   Case{2, true, 2.0, 1, 0},
};

TEST (MipLevelChoice, RatioPicksLevelAndTable)
{
    // 4096 frames give four further levels: 2048, 1024, 512 and 256 frames.
    const auto sample = sineAsset (100.0, engineRate, 4096);
    ASSERT_EQ (sample->mipLevels.size(), 5u);

    for (const auto& c : cases)
    {
        // The asset's own rate sets the ratio exactly.
        const auto asset = sineAsset (100.0, engineRate * c.ratio, 4096);
        const auto params =
            padParams().set ("engine", (float)c.engine).set ("timemode", c.stretch ? 1.0f : 0.0f);
        const auto rates = startRates (triggerFor (asset), params);
        EXPECT_EQ (rates.level, c.level) << "engine " << c.engine << " ratio " << c.ratio;
        EXPECT_EQ (rates.table, c.table) << "engine " << c.engine << " ratio " << c.ratio;
        EXPECT_DOUBLE_EQ (rates.levelScale, 1.0 / (1 << c.level));
    }
}

// A long sample keeps level 0 alone, so its voices read the full rate at every pitch, through
// the table that stops at the output Nyquist of the whole ratio: ceil (16 log2 3) = 26.
TEST (MipLevelChoice, SampleWithoutLevelsReadsLevelZero)
{
    const auto asset = makeAsset (
        4096, 1, engineRate * 3.0, [] (int, int) { return 0.1f; }, false);
    const auto rates = startRates (triggerFor (asset), padParams());
    EXPECT_EQ (rates.level, 0);
    EXPECT_EQ (rates.table, 26);
}

// While a glide is under way the larger of the current and the target ratio decides, so a
// falling pitch keeps the safer filter until it arrives.
TEST (MipLevelChoice, MinimumRatioKeepsTheSaferChoice)
{
    const auto asset = sineAsset (100.0, engineRate, 4096);
    const auto rates = startRates (triggerFor (asset), padParams(), defaultClock, 3.0);
    EXPECT_DOUBLE_EQ (rates.rate, 1.0);
    EXPECT_EQ (rates.level, 1);
    EXPECT_EQ (rates.table, 10);
}

} // namespace
} // namespace tsr
