// TAP CHOP on the real processor, its blocks run offline: the engine counts in and plays the
// range, pad presses become playhead queries, the editor's tick hands the answers to the
// sample editor, and the pieces land where the engine says the audition was. Esc during the
// count-in stops the engine's count-in, and the sample's references return to what they were.
#include "PadTestSupport.h"
#include "SyntheticSamples.h"
#include "engine/model/SliceStore.h"

namespace
{
class TapChopEndToEndTest : public tsr::test::EditorFixture
{
protected:
    void SetUp() override
    {
        processor->prepareToPlay (48000.0, 512);
        asset = tsr::test::sineAsset (48000, 96);
        {
            const juce::ScopedLock sl (processor->sliceStore.getLock());
            auto& set = processor->sliceStore[tsr::sampleKey (*asset)];
            set.bpm = 400.0; // a count-in beat of 7200 frames
            set.markers = {24000};
        }
        processor->padTable.setPadSample (0, asset, 0, 0);
        auto& e = open();
        e.openSampleEditor (tsr::ui::SampleEditor::chop);
    }

    void TearDown() override
    {
        editor.reset();
        processor->releaseResources();
    }

    /** One block, then the editor's tick and the sample editor's refresh, as the timer would. */
    void step()
    {
        tsr::test::runBlock (*processor);
        machine.tick();
        sampleEditor().refresh();
    }

    tsr::ui::SampleEditor& sampleEditor() { return editor->getSampleEditor(); }
    tsr::SamplerEngine& engine() { return processor->samplerEngine; }

    tsr::SampleAsset::Ptr asset;
};

TEST_F (TapChopEndToEndTest, TheEngineTimesThePiecesAndTheEndOfTheRangeClosesTheLast)
{
    ASSERT_TRUE (sampleEditor().isVisible());
    const auto steps = processor->getUndoManager().getUndoDescriptions().size();
    sampleEditor().startTapChop();

    juce::StringArray texts;
    for (int i = 0; i < 200 && engine().auditionPlayhead.load() < 0.0f; ++i)
    {
        step();
        texts.addIfNotAlreadyThere (sampleEditor().getStatusText());
    }
    ASSERT_GE (engine().auditionPlayhead.load(), 0.0f) << "the audition started";
    EXPECT_EQ (texts.size(), 5) << texts.joinIntoString ("\n");
    EXPECT_EQ (texts[0], "TAP CHOP:  4  .  .  .   - get ready, the range starts on the next beat.");
    EXPECT_EQ (texts[3], "TAP CHOP:  4  3  2  1   - get ready, the range starts on the next beat.");
    EXPECT_TRUE (texts[4].startsWith ("TAP CHOP: GO")) << texts[4];

    // Hits through the editor's own pad press road; each answer is the audition's frame.
    EXPECT_TRUE (editor->interceptPadPress (3));
    EXPECT_EQ (editor->padBadge (3), "");
    step();
    const int firstCut = sampleEditor().getTapChop().pieceStart;
    EXPECT_EQ (sampleEditor().getTapChop().openPad, 3);
    EXPECT_EQ (editor->padBadge (3), "REC 1");
    EXPECT_NEAR (firstCut, engine().auditionPlayhead.load(), 512 + 72);
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_TRUE (editor->interceptPadPress (5));
    step();
    const int secondCut = sampleEditor().getTapChop().pieceStart;
    EXPECT_NEAR (secondCut - firstCut, 21 * 512, 2 * 72);

    for (int i = 0; i < 200 && sampleEditor().isTapChopRunning(); ++i)
        step();
    EXPECT_FALSE (sampleEditor().isTapChopRunning());
    {
        const auto& row3 = processor->padTable.row (3);
        EXPECT_EQ (row3.regionStart.load(), firstCut);
        EXPECT_EQ (row3.regionEnd.load(), secondCut);
        const auto& row5 = processor->padTable.row (5);
        EXPECT_EQ (row5.regionStart.load(), secondCut);
        EXPECT_EQ (row5.regionEnd.load(), 48000) << "the range end, not the last play position";
    }
    EXPECT_EQ (engine().tapChopMode.load(), 0);
    EXPECT_EQ (processor->getUndoManager().getUndoDescriptions().size(), steps + 1);
    processor->getUndoManager().undo();
    EXPECT_FALSE (processor->padTable.hasSample (3));
    EXPECT_FALSE (processor->padTable.hasSample (5));
}

TEST_F (TapChopEndToEndTest, EscInTheCountInStopsTheEngineAndGivesTheSampleBack)
{
    for (int i = 0; i < 4; ++i)
        step();
    engine().releaseUnusedAssets();
    const int references = asset->getReferenceCount();
    const bool pooled = processor->assetPool.holds (asset.get());

    sampleEditor().startTapChop();
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_GT (engine().countInBeats.load(), 0);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (sampleEditor().getStatusText(), "TAP CHOP ended - no pad was hit.");
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_EQ (engine().countInBeats.load(), 0) << "the count-in stopped";
    EXPECT_LT (engine().auditionPlayhead.load(), 0.0f);
    engine().releaseUnusedAssets();
    EXPECT_EQ (processor->assetPool.holds (asset.get()), pooled);
    EXPECT_EQ (asset->getReferenceCount(), references);
}

} // namespace
