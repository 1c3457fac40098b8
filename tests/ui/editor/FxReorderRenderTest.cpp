// End to end: dragging DRIVE before FILTER on the FX page changes the order the chain runs in
// the processor's model. A 220 Hz sine through a 400 Hz low-pass and a hard drive: with the
// drive after the filter its third harmonic (660 Hz) comes out unfiltered; with the drive
// first the filter takes most of it away.
#include "../look/MouseEvents.h"
#include "PanelFixture.h"
#include "engine/model/PadParamRules.h"
#include "processor/OfflineRender.h"
#include "ui/panels/FxChainStrip.h"

#include <cmath>

namespace
{
constexpr double rate = 44100.0;

/** The level of one frequency over a stretch of the left channel (Goertzel). */
double levelAt (const juce::AudioBuffer<float>& audio, double hz, int from, int n)
{
    const double w = juce::MathConstants<double>::twoPi * hz / rate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = from; i < from + n; ++i)
    {
        const double s = audio.getSample (0, i) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt (std::max (s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / n;
}

using FxReorder = tsr::test::PanelFixture<tsr::ui::FxChainStrip>;

TEST_F (FxReorder, DriveDraggedBeforeTheFilterKeepsLessOfItsHarmonics)
{
    const int frames = (int)rate;
    juce::AudioBuffer<float> sine (1, frames);
    for (int i = 0; i < frames; ++i)
        sine.setSample (0, i, 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
    tsr::SampleAsset::Ptr asset = new tsr::SampleAsset (sine, rate, "sine", {});
    asset->analyse();
    auto& pads = processor.padTable;
    pads.setPadSample (0, asset, 0, 0);
    const auto id = [] (const char* name) { return tsr::paramIndexForId (name); };
    pads.setParam (0, id ("flt_on"), 1.0f);
    pads.setParam (0, id ("flt_cut"), 400.0f);
    pads.setParam (0, id ("drv_on"), 1.0f);
    pads.setParam (0, id ("drv_model"), 3.0f); // DIST
    pads.setParam (0, id ("drv_amt"), 30.0f);

    auto thirdHarmonicShare = [&]
    {
        tsr::RenderRequest request (pads, 0, rate, 120.0);
        request.maxSeconds = 1.0;
        const auto result = tsr::renderPad (request, nullptr, nullptr);
        EXPECT_TRUE (result.error.isEmpty()) << result.error;
        const int from = 8192, n = 22050;
        return levelAt (result.buffer, 660.0, from, n) / levelAt (result.buffer, 220.0, from, n);
    };
    const double filterThenDrive = thirdHarmonicShare();

    panel.setBounds (0, 0, 1000, 56);
    panel.refresh();
    using tsr::test::mouseAt;
    panel.mouseDown (mouseAt (panel, {340.0f, 30.0f}));
    panel.mouseDrag (mouseAt (panel, {20.0f, 30.0f}, tsr::test::leftButton(), 1, juce::Point<float> (340.0f, 30.0f)));
    panel.mouseUp (mouseAt (panel, {20.0f, 30.0f}));
    ASSERT_EQ (tsr::unpackChainOrder (pads.chainOrder (0).pack()).slots[0], 3);
    const double driveThenFilter = thirdHarmonicShare();

    // A 24 dB/octave low-pass at 400 Hz takes about 25 dB off 660 Hz.
    EXPECT_GT (filterThenDrive, 4.0 * driveThenFilter) << filterThenDrive << " vs " << driveThenFilter;
}

} // namespace
