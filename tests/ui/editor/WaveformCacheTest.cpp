// The waveform is rendered into a cached image: overlays (playhead, markers, region) paint over
// it without rendering it again; a new range, size or screen theme renders it again.
#include "ui/look/LookSettings.h"
#include "ui/panels/WaveformView.h"

#include <gtest/gtest.h>

namespace
{
// Counts how often the waveform view renders its image anew. Each test changes something on the
// view, paints it into a throwaway image and reads the render count; the fixture has already
// painted once, so its tests start from a count of one. The noise comes from a fixed seed, so
// every run draws the same samples.
tsr::SampleAsset::Ptr noiseAsset (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    auto asset = new tsr::SampleAsset (audio, 44100.0, "noise", {});
    asset->analyse();
    return asset;
}

// Painting into an image runs the view's paint code at once, without a window or the message loop,
// so the count can be read straight after.
void paintOnce (tsr::ui::WaveformView& view)
{
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, true);
}

/** A stereo view 400 x 120 on the COLOR screen, painted once. */
class WaveformCacheTest : public ::testing::Test
{
protected:
    WaveformCacheTest()
    {
        tsr::ui::screenThemeIsLcd = false;
        view.setBounds (0, 0, 400, 120);
        view.setSource (noiseAsset (44100));
        paintOnce (view);
    }
    ~WaveformCacheTest() override { tsr::ui::screenThemeIsLcd = savedTheme; }

    // This initialiser runs before the constructor's body, so it holds the global theme as it was
    // before the fixture switched it.
    bool savedTheme = tsr::ui::screenThemeIsLcd;
    tsr::ui::WaveformView view;
};

TEST_F (WaveformCacheTest, OverlaysRepaintOverTheCachedImage)
{
    ASSERT_EQ (view.getRenderCount(), 1);

    view.playhead = 1000.0f;
    paintOnce (view);
    view.markers.push_back ({2000, 0xffff0000, "A", false, false});
    paintOnce (view);
    view.regionStart = 100;
    view.regionEnd = 30000;
    view.loopStart = 200;
    view.loopEnd = 20000;
    view.highlightStart = 300;
    view.highlightEnd = 400;
    view.gridLines = {500.0, 600.0};
    view.showFlags = true;
    paintOnce (view);
    EXPECT_EQ (view.getRenderCount(), 1);
}

TEST_F (WaveformCacheTest, RangeSizeAndThemeRenderAgain)
{
    ASSERT_EQ (view.getRenderCount(), 1);

    // Nothing tells the view about this change, so it has to compare the theme itself when it
    // paints. The second paint shows that the new image is kept.
    tsr::ui::screenThemeIsLcd = true; // the theme switch alone, nothing invalidated
    paintOnce (view);
    EXPECT_EQ (view.getRenderCount(), 2);
    paintOnce (view);
    EXPECT_EQ (view.getRenderCount(), 2);

    view.setVisibleRange (1000, 5000);
    paintOnce (view);
    EXPECT_EQ (view.getRenderCount(), 3);

    view.setBounds (0, 0, 300, 120);
    paintOnce (view);
    EXPECT_EQ (view.getRenderCount(), 4);

    // Range, size and theme are unchanged here, so only the explicit call can cause the fifth
    // render.
    view.invalidateCache();
    paintOnce (view);
    EXPECT_EQ (view.getRenderCount(), 5);
}

TEST (WaveformEmptyTest, EmptyViewRendersNothing)
{
    tsr::ui::WaveformView empty;
    empty.setBounds (0, 0, 400, 120);
    paintOnce (empty);
    EXPECT_EQ (empty.getRenderCount(), 0);
}

} // namespace
