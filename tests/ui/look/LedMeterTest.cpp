// The LED meter's segments: which light for a level, from -48 dB at the bottom to 0 dB at the
// top, the clip lamp on top, and meters of any segment count, one included.
#include "ui/look/LedMeter.h"
#include "ImageProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using tsr::ui::LedMeter;

int litCount (int segments, float linear, bool clip)
{
    int lit = 0;
    for (int i = 0; i < segments; ++i)
        lit += LedMeter::isLit (i, segments, LedMeter::levelDb (linear), clip) ? 1 : 0;
    return lit;
}

TEST (LedMeterTest, TwelveSegmentsLightForKnownLevels)
{
    struct Case
    {
        float linear;
        bool clip;
        int lit;
    };
    // -48 dB is 0.00398; each segment is 48/11 = 4.36 dB above the one below.
    constexpr std::array<Case, 10> cases{{
        {0.0f, false, 0},
        {0.0039f, false, 0},
        {0.004f, false, 1},
        {0.5f, false, 10},  // -6.02 dB, under -4.36 dB
        {0.6f, false, 10},  // -4.44 dB
        {0.61f, false, 11}, // -4.29 dB: all but the top
        {0.99f, false, 11},
        {1.0f, false, 12},
        {2.0f, false, 12},
        {0.0f, true, 1}, // the clip lamp is the top segment alone
    }};
    for (const auto& c : cases)
        EXPECT_EQ (litCount (12, c.linear, c.clip), c.lit) << c.linear << (c.clip ? " clip" : "");
}

TEST (LedMeterTest, ThresholdsStepEvenlyFromMinus48To0)
{
    EXPECT_FLOAT_EQ (LedMeter::threshold (0, 12), -48.0f);
    EXPECT_FLOAT_EQ (LedMeter::threshold (11, 12), 0.0f);
    EXPECT_NEAR (LedMeter::threshold (1, 12) - LedMeter::threshold (0, 12), 4.3636f, 1.0e-3f);
}

TEST (LedMeterTest, OneSegmentMeterLightsAtFullLevelAndOnClip)
{
    EXPECT_TRUE (std::isfinite (LedMeter::threshold (0, 1)));
    EXPECT_EQ (litCount (1, 1.0f, false), 1);
    EXPECT_EQ (litCount (1, 0.0f, false), 0);
    EXPECT_EQ (litCount (1, 0.0f, true), 1);
}

TEST (LedMeterTest, PaintsTheLitSegmentsBrighterThanTheDarkOnes)
{
    // A two-segment meter at 0.1 (-20 dB) lights the bottom lamp only.
    for (const int segments : {1, 2, 12})
    {
        LedMeter meter;
        meter.segments = segments;
        meter.level = [segments] { return segments == 1 ? 1.0f : 0.1f; };
        meter.setBounds (0, 0, 12, 80);
        const auto image = tsr::test::paintImage (12, 80, 1.0f, [&] (juce::Graphics& g) { meter.paint (g); });
        const int bottom = tsr::test::lightness (image.getPixelAt (6, 75));
        if (segments == 12)
            EXPECT_GT (bottom, tsr::test::lightness (image.getPixelAt (6, 5))) << segments;
        else
            EXPECT_GT (bottom, 60) << segments;
    }
}

} // namespace
