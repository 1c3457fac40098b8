// The waveform of a full-scale sine: its envelope reaches the edges of its lane (0.46 of the
// lane's height each way) and its RMS band stands at 1 / sqrt 2 of that, whether a column is
// read from the overview pyramid or from the samples themselves.
#include "SyntheticSamples.h"
#include "ui/look/LookSettings.h"
#include "ui/panels/WaveformView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tsr::test::sineAsset;

TEST (WaveformEnvelopeTest, FullScaleSineColumnsReachOneAndHoldAnRmsOfOneOverRootTwo)
{
    const auto asset = sineAsset (480000, 480); // 100 Hz at 48 kHz
    // Frames per column: from the samples (below 32) and from coarser and coarser levels.
    for (const double spp : {24.0 * 20, 480.0, 4800.0, 48000.0})
    {
        const auto* level = asset->overviewLevelFor (spp);
        const auto column = tsr::ui::WaveformView::columnLevels (*asset, level, 0, 96000.0, 96000.0 + spp);
        EXPECT_NEAR (column.maximum, 1.0f, 0.01f) << spp;
        EXPECT_NEAR (column.minimum, -1.0f, 0.01f) << spp;
        EXPECT_NEAR (column.rms, 1.0f / std::sqrt (2.0f), 0.02f) << spp;
    }
    // A column narrower than 32 frames reads the samples: a quarter period rises 0 .. 1.
    const auto narrow =
        tsr::ui::WaveformView::columnLevels (*asset, asset->overviewLevelFor (16.0), 0, 0.0, 121.0);
    EXPECT_EQ (asset->overviewLevelFor (16.0), nullptr);
    EXPECT_NEAR (narrow.maximum, 1.0f, 1e-4f);
    EXPECT_NEAR (narrow.minimum, 0.0f, 1e-6f);
}

TEST (WaveformEnvelopeTest, EnvelopeTouchesTheLaneEdgesInTheImage)
{
    const bool saved = tsr::ui::screenThemeIsLcd;
    tsr::ui::screenThemeIsLcd = false;
    tsr::ui::WaveformView view;
    view.setBounds (0, 0, 300, 200); // one lane: centre 100, half 92
    view.setSource (sineAsset (480000, 480));
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, true);
    }
    tsr::ui::screenThemeIsLcd = saved;

    // Inside the envelope near its top and bottom: drawn; beyond the lane's 0.46: clear.
    for (const int x : {10, 150, 290})
    {
        EXPECT_GT (image.getPixelAt (x, 100 - 90).getAlpha(), 100) << x;
        EXPECT_GT (image.getPixelAt (x, 100 + 90).getAlpha(), 100) << x;
        EXPECT_EQ (image.getPixelAt (x, 100 - 94).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, 100 + 94).getAlpha(), 0) << x;
    }
}

} // namespace
