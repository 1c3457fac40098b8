// The visible range of the waveform view: never below 32 frames, never past the sample, and
// zooming keeps the frame under the pointer in place.
#include "ui/panels/WaveformView.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
tsr::SampleAsset::Ptr silentAsset (int frames)
{
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    return new tsr::SampleAsset (audio, 48000.0, "silence", {});
}

TEST (WaveformRangeTest, VisibleRangeIsClampedToTheSample)
{
    // A sample of 10000 frames; each case asks for a range and expects what is shown.
    struct Case
    {
        double start, end;
        double shownStart, shownEnd;
    };
    constexpr std::array<Case, 8> cases{{
        {1000, 2000, 1000, 2000},    // inside: as asked
        {1000, 1010, 1000, 1032},    // below 32 frames: 32
        {-500, 500, 0, 1000},        // negative start: from 0
        {20000, 21000, 9000, 10000}, // beyond the end: the last span
        {9990, 10100, 9890, 10000},  // crossing the end: moved back inside
        {0, 50000, 0, 10000},        // longer than the sample: the whole sample
        {5000, 5000, 5000, 5032},    // empty: 32 frames
        {-100, -50, 0, 50},          // wholly negative
    }};
    for (const auto& c : cases)
    {
        tsr::ui::WaveformView view;
        view.setSource (silentAsset (10000));
        view.setVisibleRange (c.start, c.end);
        EXPECT_DOUBLE_EQ (view.viewStart, c.shownStart) << c.start << " .. " << c.end;
        EXPECT_DOUBLE_EQ (view.viewEnd, c.shownEnd) << c.start << " .. " << c.end;
    }
}

TEST (WaveformRangeTest, ShortSampleShowsThirtyTwoFramesFromItsStart)
{
    for (const int frames : {1, 10, 31})
    {
        tsr::ui::WaveformView view;
        view.setSource (silentAsset (frames));
        view.setVisibleRange (5, 8);
        EXPECT_DOUBLE_EQ (view.viewStart, 0.0) << frames;
        EXPECT_DOUBLE_EQ (view.viewEnd, 32.0) << frames;
    }
}

TEST (WaveformRangeTest, WithoutAnAssetTheRangeIsThirtyTwoFrames)
{
    tsr::ui::WaveformView view;
    view.setVisibleRange (100, 200);
    EXPECT_DOUBLE_EQ (view.viewStart, 0.0);
    EXPECT_DOUBLE_EQ (view.viewEnd, 32.0);
}

TEST (WaveformRangeTest, ZoomAroundKeepsThePositionAndStopsAtThirtyTwoFrames)
{
    // Start from 0..10000; zoom at a position by a factor; expected range after.
    struct Case
    {
        double position, factor;
        double shownStart, shownEnd;
    };
    constexpr std::array<Case, 5> cases{{
        {5000, 0.5, 2500, 7500},   // halves around the centre
        {0, 0.5, 0, 5000},         // at the left edge the edge stays
        {10000, 0.5, 5000, 10000}, // at the right edge too
        {2000, 0.1, 1800, 2800},   // a fifth of the way in stays a fifth of the way in
        {5000, 2.0, 0, 10000},     // zooming out stops at the whole sample
    }};
    for (const auto& c : cases)
    {
        tsr::ui::WaveformView view;
        view.setSource (silentAsset (10000));
        view.zoomAround (c.position, c.factor);
        EXPECT_NEAR (view.viewStart, c.shownStart, 1e-9) << c.position << " x" << c.factor;
        EXPECT_NEAR (view.viewEnd, c.shownEnd, 1e-9) << c.position << " x" << c.factor;
    }

    tsr::ui::WaveformView view;
    view.setSource (silentAsset (10000));
    for (int i = 0; i < 40; ++i)
        view.zoomAround (5000, 0.5);
    EXPECT_DOUBLE_EQ (view.viewEnd - view.viewStart, 32.0);
    EXPECT_LE (view.viewStart, 5000.0);
    EXPECT_GE (view.viewEnd, 5000.0);
}

TEST (WaveformRangeTest, NewSourceShowsTheWholeSample)
{
    tsr::ui::WaveformView view;
    auto first = silentAsset (5000);
    view.setSource (first);
    view.setVisibleRange (100, 200);
    view.setSource (first); // the same asset: the range stays
    EXPECT_DOUBLE_EQ (view.viewStart, 100.0);
    view.setSource (silentAsset (7000));
    EXPECT_DOUBLE_EQ (view.viewStart, 0.0);
    EXPECT_DOUBLE_EQ (view.viewEnd, 7000.0);
}

} // namespace
