// The editor shell's part of slices to pads: a slice dropped on a pad reaches the sample editor
// (and nothing happens while it is hidden), the pads carry the plan's and TAP CHOP's badges,
// pad presses are taken by CLICK PADS and the plan preview, and the tick keeps the engine's
// pad-press mode while TAP CHOP is off.
#include "PadTestSupport.h"
#include "SyntheticSamples.h"
#include "engine/model/SliceStore.h"

namespace
{
class SliceDropOnPadTest : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        asset = tsr::test::sineAsset (48000, 96);
        {
            const juce::ScopedLock sl (processor->sliceStore.getLock());
            processor->sliceStore[tsr::sampleKey (*asset)].markers = {12000, 24000, 36000};
        }
        processor->padTable.setPadSample (0, asset, 0, 0);
        open();
    }

    int sliceOn (int pad)
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        return processor->padTable.pad (pad).asset == asset ? processor->padTable.pad (pad).slice : -1;
    }

    tsr::SampleAsset::Ptr asset;
};

TEST_F (SliceDropOnPadTest, ADroppedSliceGoesOnThePadOnlyWhileTheSampleEditorShows)
{
    editor->dropSliceOnPad (2, 6);
    EXPECT_EQ (sliceOn (6), -1) << "hidden: no slices to give";
    editor->openSampleEditor (tsr::ui::SampleEditor::chop);
    editor->dropSliceOnPad (2, 6);
    EXPECT_EQ (sliceOn (6), 2);
    EXPECT_EQ (processor->padTable.row (6).regionStart.load(), 24000);
    editor->dropSliceOnPad (9, 7); // no such slice
    EXPECT_EQ (sliceOn (7), -1);
}

TEST_F (SliceDropOnPadTest, BadgesAndPressesFollowTheAssignMode)
{
    editor->openSampleEditor (tsr::ui::SampleEditor::chop);
    auto& sample = editor->getSampleEditor();

    EXPECT_EQ (editor->padBadge (3), "");
    EXPECT_FALSE (editor->interceptPadPress (3));
    editor->selectPad (2);
    sample.buildPlan();
    // pad -> badge in the preview: slices 1..4 planned on A03..A06
    for (const auto& [pad, badge] : std::vector<std::pair<int, juce::String>>{{1, ""}, {2, "#1"}, {5, "#4"}, {6, ""}})
        EXPECT_EQ (editor->padBadge (pad), badge) << pad;
    EXPECT_TRUE (editor->interceptPadPress (9));
    EXPECT_EQ (sliceOn (9), -1);

    sample.startClickPads();
    EXPECT_EQ (editor->padBadge (11), "PICK");
    EXPECT_TRUE (editor->interceptPadPress (11));
    EXPECT_EQ (sliceOn (11), 0);

    sample.cancelAssign();
    sample.setMode (tsr::ui::SampleEditor::trim);
    EXPECT_EQ (editor->padBadge (2), "");
}

TEST_F (SliceDropOnPadTest, TheTickKeepsThePadPressModeWhileTapChopIsOff)
{
    auto& engine = processor->samplerEngine;
    engine.tapChopMode.store (1);
    machine.tick();
    EXPECT_EQ (engine.tapChopMode.load(), 0);

    editor->openSampleEditor (tsr::ui::SampleEditor::chop);
    editor->getSampleEditor().startTapChop();
    machine.tick();
    EXPECT_EQ (engine.tapChopMode.load(), 1) << "TAP CHOP keeps its own mode";
    editor->getSampleEditor().stopTapChop (false);
    EXPECT_EQ (engine.tapChopMode.load(), 0);
}

} // namespace
