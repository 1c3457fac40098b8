// The whole-sample tune of the PAD page: it lives once on the shared sample and once in the
// project's store under the sample's key, whatever number of pads play that sample; a knob the
// hand holds is left alone by the refresh; without a sample both knobs rest on "-".
#include "../look/MouseEvents.h"
#include "EditorTestSupport.h"
#include "engine/model/SliceStore.h"
#include "ui/panels/SampleTuneGroup.h"

namespace
{
using tsr::test::mouseAt;

// Pads 0 and 3 play one sample; pad 7 has none.
struct SampleTune : ::testing::Test
{
    SampleTune()
    {
        juce::AudioBuffer<float> audio (1, 4800);
        audio.clear();
        asset = new tsr::SampleAsset (audio, 48000.0, "shared", {});
        processor.padTable.setPadSample (0, asset, 0, 0);
        processor.padTable.setPadSample (3, asset, 0, 0);
        group.setBounds (0, 0, 400, 100);
        group.refresh();
    }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services{processor};
    tsr::SampleAsset::Ptr asset;
    tsr::ui::SampleTuneGroup group{services};
};

TEST_F (SampleTune, TwoSemitonesOnASharedSampleTuneItOnce)
{
    const auto key = tsr::sampleKey (*asset);
    group.refresh();
    group.tuneKnob().getSlider().setValue (2.0, juce::sendNotificationSync);
    EXPECT_EQ (asset->tune.load(), 2.0f);
    EXPECT_EQ (processor.sliceStore.tunes.size(), 1u);
    EXPECT_EQ (processor.sliceStore.tuneFor (key), std::make_pair (2.0f, 0.0f));
    EXPECT_EQ (group.tuneKnob().getValueText(), "+2 st");

    // Pad 3 shows the same tune: it plays the same file.
    services.selected = 3;
    group.refresh();
    EXPECT_EQ (group.tuneKnob().getSlider().getValue(), 2.0);

    group.fineKnob().getSlider().setValue (-12.0, juce::sendNotificationSync);
    EXPECT_NEAR (asset->tune.load(), 1.88f, 1.0e-6f);
    EXPECT_EQ (group.fineKnob().getValueText(), "-12 ct");

    group.fineKnob().getSlider().setValue (0.0, juce::sendNotificationSync);
    group.tuneKnob().getSlider().setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (asset->tune.load(), 0.0f);
    EXPECT_TRUE (processor.sliceStore.tunes.empty());
}

TEST_F (SampleTune, AHeldKnobIsNotOverwrittenByRefresh)
{
    auto& dial = group.tuneKnob().getSlider();
    dial.mouseDown (mouseAt (dial, {20.0f, 20.0f}));
    dial.mouseDrag (mouseAt (dial, {20.0f, -40.0f}, tsr::test::leftButton(), 1, juce::Point<float> (20.0f, 20.0f)));
    const double dragged = dial.getValue();
    ASSERT_NE (dragged, 0.0);
    processor.sliceStore.setTune (tsr::sampleKey (*asset), -5.0f, 0.0f);
    group.refresh();
    EXPECT_EQ (dial.getValue(), dragged);
    dial.mouseUp (mouseAt (dial, {20.0f, -40.0f}));
    processor.sliceStore.setTune (tsr::sampleKey (*asset), -5.0f, 0.0f);
    group.refresh();
    EXPECT_EQ (dial.getValue(), -5.0);
}

TEST_F (SampleTune, PadWithoutSampleShowsDashes)
{
    services.selected = 7;
    group.refresh();
    EXPECT_FALSE (group.tuneKnob().isEnabled());
    EXPECT_FALSE (group.fineKnob().isEnabled());
    EXPECT_EQ (group.tuneKnob().getValueText(), "-");
    EXPECT_EQ (group.fineKnob().getValueText(), "-");
    EXPECT_EQ (group.keyText(), "-");
    EXPECT_TRUE (group.detectedText().isEmpty());
    EXPECT_TRUE (group.padText().isEmpty());
}

TEST_F (SampleTune, SilentSampleHasNoKeyAndNoPadLine)
{
    processor.padTable.setParam (0, 2, 5.0f);
    group.refresh();
    EXPECT_EQ (group.detectedText(), "no pitched content (drums?)");
    EXPECT_TRUE (group.padText().isEmpty());
}

TEST_F (SampleTune, PadLineAddsThePadsAndTheBanksTuneToTheSamples)
{
    asset->key.tonic = 9; // A minor, its relative C major close behind
    asset->key.minor = true;
    asset->key.relativeClose = true;
    asset->key.confidence = 0.3f;
    group.refresh();
    EXPECT_EQ (group.detectedText(), "detected A MIN / C MAJ  (weak)");
    EXPECT_TRUE (group.padText().isEmpty()); // the pad plays the sample as it is

    processor.padTable.setParam (0, 2, 2.0f); // TUNE +2 st on pad A01 only
    group.refresh();
    EXPECT_EQ (group.padText(), "this pad: B MIN / D MAJ");

    processor.padTable.setBankTune (0, 1.0f, 0.0f); // and bank A a semitone up
    group.refresh();
    EXPECT_EQ (group.padText(), "this pad: C MIN / Eb MAJ  (bank +1 st)");

    // The pad's TUNE and the bank's cancel out: no line.
    processor.padTable.setParam (0, 2, -1.0f);
    group.refresh();
    EXPECT_TRUE (group.padText().isEmpty());
}

TEST_F (SampleTune, FocusStepsOneSemitoneOrOneCent)
{
    EXPECT_FLOAT_EQ (group.focusFor (false).step, 1.0f / 48.0f);
    EXPECT_FLOAT_EQ (group.focusFor (true).step, 0.005f);
    EXPECT_EQ (group.focusFor (true).label, "Sample fine");
    group.focusFor (false).set (26.0f / 48.0f);
    EXPECT_EQ (asset->tune.load(), 2.0f);
}

} // namespace
