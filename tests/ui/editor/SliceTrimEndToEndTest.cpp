// The whole road on the real processor inside the real editor shell: markers added on the
// waveform are undone and redone through the processor's history, and a TRIM drag of the
// END flag is one undo step after which the engine plays the new region: the sample is a tone
// for its first three quarters and silent after, so whether the pad still sounds between
// 0.35 s and 0.46 s after its note tells where the region ends.
#include "PadTestSupport.h"
#include "SliceEditTestSupport.h"

namespace
{
using SliceTrimEndToEndTest = tsr::test::EditorFixture;

tsr::SampleAsset::Ptr toneThenSilence()
{
    juce::AudioBuffer<float> audio (1, 44100);
    audio.clear();
    for (int i = 0; i < 33075; ++i)
        audio.setSample (0, i, 0.5f * std::sin (0.0627f * (float)i));
    tsr::SampleAsset::Ptr asset = new tsr::SampleAsset (audio, 44100.0, "half", {});
    asset->analyse();
    return asset;
}

/** The pad's peak from 15360 to 20480 frames after its note (the tone lasts 33075). */
float laterPeakOfPad (tsr::TSRProcessor& p)
{
    p.padEdits.padNoteOn (0, 1.0f, 0);
    float peak = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float block = tsr::test::runBlock (p);
        if (i >= 30)
            peak = std::max (peak, block);
    }
    p.padEdits.padNoteOff (0, 0);
    for (int i = 0; i < 40; ++i)
        tsr::test::runBlock (p); // let the voice end
    return peak;
}

TEST_F (SliceTrimEndToEndTest, MarkersUndoRedoAndATrimDragThatTheEngineHears)
{
    processor->prepareToPlay (44100.0, 512);
    auto asset = toneThenSilence();
    processor->padTable.setPadSample (0, asset, 0, 0);
    auto& shell = open();
    shell.setSize (1400, 900);
    auto& sampleEditor = shell.getSampleEditor();
    sampleEditor.setBounds (0, 0, tsr::ui::SampleEditor::designWidth, tsr::ui::SampleEditor::designHeight);
    auto& history = processor->getUndoManager();

    // CHOP: two markers by double-click, one undo, one redo.
    sampleEditor.openPad (0, tsr::ui::SampleEditor::chop);
    auto& set = processor->sliceStore[sampleEditor.getSampleKey()];
    set = {};
    set.snapZero = false;
    history.clearUndoHistory();
    auto& wave = sampleEditor.getWaveform();
    for (const int frame : {11025, 33075})
        sampleEditor.waveDoubleClick (tsr::test::mouseAt (wave, {wave.frameToX (frame), 50.0f}));
    ASSERT_EQ (set.markers.size(), 2u);
    EXPECT_EQ (history.getUndoDescriptions(), juce::StringArray ({"Add marker", "Add marker"}));
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor->sliceStore[sampleEditor.getSampleKey()].markers.size(), 1u);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (processor->sliceStore[sampleEditor.getSampleKey()].markers.size(), 2u);
    EXPECT_EQ (sampleEditor.getWaveform().markers.size(), 2u) << "the undo hook refreshed the view";

    // TRIM: the END flag dragged to a quarter of the file, placed exactly with ALT.
    sampleEditor.openPad (0, tsr::ui::SampleEditor::trim);
    history.clearUndoHistory();
    for (int i = 0; i < 4; ++i)
        tsr::test::runBlock (*processor); // the engine takes the sample
    EXPECT_GT (laterPeakOfPad (*processor), 0.05f) << "the whole file: the tone still sounds";

    machine.modifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const auto mods =
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    const float x0 = wave.frameToX (44100) - 1.0f, x1 = wave.frameToX (11025);
    sampleEditor.waveDown (tsr::test::mouseAt (wave, {x0, 200.0f}, mods));
    for (float x = x0; x >= x1; x -= 40.0f)
        sampleEditor.waveDrag (
            tsr::test::mouseAt (wave, {x, 200.0f}, mods, 1, juce::Point<float> (x0, 200.0f)));
    sampleEditor.waveDrag (tsr::test::mouseAt (wave, {x1, 200.0f}, mods, 1, juce::Point<float> (x0, 200.0f)));
    sampleEditor.waveUp (tsr::test::mouseAt (wave, {x1, 200.0f}, mods, 1, juce::Point<float> (x0, 200.0f)));
    machine.modifiers = {};

    EXPECT_NEAR (processor->padTable.row (0).regionEnd.load(), 11025, 60);
    EXPECT_EQ (history.getUndoDescriptions(), juce::StringArray ("Trim"));
    EXPECT_LT (laterPeakOfPad (*processor), 0.001f) << "the engine plays the new region";

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor->padTable.row (0).regionEnd.load(), 44100);
    EXPECT_GT (laterPeakOfPad (*processor), 0.05f);

    shell.setVisible (false);
    editor.reset();
    processor->releaseResources();
}
} // namespace
