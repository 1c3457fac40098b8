#include "engine/dsp/DspMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tsr::dsp
{
namespace
{
// A compressor whose envelope sits under levelSurelyBelow (threshold - knee) skips the
// logarithm and takes the envelope as under the knee. Every level under that bound must give
// what the whole formula (20 log10 of the level, floored at 1e-9, less the threshold) gives:
// below -knee. Checked over the thresholds the models use (-4 to -34 dB) and their knees, on
// the 4096 floats just under the bound and on a sweep down to silence.
TEST (LevelSurelyBelow, EveryLevelUnderItIsUnderTheKnee)
{
    constexpr std::array knees{2.0f, 3.0f};
    const auto over = [] (float level, float threshold)
    { return 20.0f * std::log10 (std::max (level, 1.0e-9f)) - threshold; };
    for (float threshold = -4.0f; threshold >= -34.0f; threshold -= 0.125f)
        for (float knee : knees)
        {
            const float bound = levelSurelyBelow (threshold - knee);
            float level = bound;
            for (int k = 0; k < 4096; ++k)
            {
                level = std::nextafter (level, 0.0f);
                ASSERT_LT (over (level, threshold), -knee) << threshold << " " << knee << " " << level;
            }
            for (; level > 1.0e-12f; level *= 0.999f)
                ASSERT_LT (over (level, threshold), -knee) << threshold << " " << knee << " " << level;
            ASSERT_LT (over (0.0f, threshold), -knee);
        }
}

// The bound is not needlessly low: the margin stays under 0.01 dB.
TEST (LevelSurelyBelow, MarginIsUnderAHundredthOfADecibel)
{
    for (float db : {-10.0f, -20.0f, -40.0f})
        EXPECT_GT (20.0f * std::log10 (levelSurelyBelow (db)), db - 0.01f) << db;
}

} // namespace
} // namespace tsr::dsp
