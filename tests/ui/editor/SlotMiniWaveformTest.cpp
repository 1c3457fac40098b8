// The mini waveform on a loaded sample slot draws from the coarsest overview level that still
// has a bin per column, and from the finest level for a sample shorter than that.
#include "PadTestSupport.h"
#include "ui/panels/PadGrid.h"

namespace
{
TEST (SlotMiniWaveform, EveryLengthHasALevelToDrawFrom)
{
    struct Case
    {
        int frames;
        int columns;
        int samplesPerBin; // what the strip reads
    };
    // Overview levels are 32, 128, 512 ... samples per bin.
    const Case cases[] = {
        {100, 80, 32}, {2000, 80, 32}, {2400, 80, 32}, {10240, 80, 128}, {441000, 80, 2048}};
    for (const auto& c : cases)
    {
        const auto asset = tsr::test::makeSine (c.frames);
        const auto* level = tsr::ui::PadGrid::miniWaveformLevel (*asset, c.columns);
        ASSERT_NE (level, nullptr) << c.frames << " frames";
        EXPECT_EQ (level->samplesPerBin, c.samplesPerBin) << c.frames << " frames";
    }
}

TEST (SlotMiniWaveform, ShortSlotPaintsItsWave)
{
    // A 1000-frame sample in a loaded slot: the strip shows bars, not an empty face.
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices plain (processor);
    struct SlotView : tsr::test::GridServices
    {
        using GridServices::GridServices;
    } services (processor);
    services.sampleView = true;
    tsr::ui::PadGrid grid (services);
    grid.setBounds (0, 0, 484, 484);

    auto paintSlot = [&] (int frames)
    {
        tsr::SampleSlot slot;
        slot.name = "short";
        slot.state = tsr::LoadState::loaded;
        slot.asset = tsr::test::makeSine (frames);
        processor.sampleBanks.setSlot (0, slot);
        juce::Image image (juce::Image::ARGB, 484, 484, true);
        juce::Graphics g (image);
        grid.paintEntireComponent (g, false);
        return image;
    };
    const auto face = grid.padFaceBounds (0).reduced (8, 7);
    const int middle = face.getY() + 18 + (face.getHeight() - 52) / 2;
    auto brightColumns = [&] (const juce::Image& image)
    {
        int count = 0;
        for (int x = face.getX(); x < face.getRight(); ++x)
            if (image.getPixelAt (x, middle).getBrightness() > 0.5f)
                ++count;
        return count;
    };
    EXPECT_GT (brightColumns (paintSlot (1000)), face.getWidth() / 2);
}
} // namespace
