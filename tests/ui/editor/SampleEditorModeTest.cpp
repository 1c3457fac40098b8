// The sample editor's frame: which samples are sliced by themselves on entering CHOP, the
// status line after each opening, and the opening view of TRIM. A live processor behind
// recording services; samples are click tracks of known length.
#include "SampleEditorSupport.h"
#include "support/MessagePump.h"
#include "ui/editors/SampleEditorText.h"

#include <array>

namespace
{
using tsr::test::clickTrack;
using tsr::test::SampleEditorFixture;
using tsr::ui::AutoSliceFacts;
using tsr::ui::SampleEditor;

// Tests what opening a sample does, first as plain rules and then on a live editor.
// shouldAutoSlice and modeStatusText are called with bare values; the fixture tests then load a
// pad, call openPad and read back the slices, undo history, status line and visible range.
// Entering CHOP can change data, since it may cut the sample and record an undo step, so the order
// of load, openPad and setMode matters in these tests.
TEST (SampleEditorModeTest, AutoSliceRule)
{
    // chop, asset, markers, proposal, rate, length, sliced before -> slices
    struct Case
    {
        // Filled by position from the braces below. Swapping two neighbouring bool fields would
        // still compile and quietly change what the rows mean.
        AutoSliceFacts facts;
        bool slices;
    };
    // The first row slices; each refusal below differs from it in a single fact, so a failing
    // index points at one condition. The limit is strict: 0.3 * 44100 = 13230 frames are refused
    // and 13231 accepted. A zero rate needs its own refusal, because measured against it any
    // length would look long enough.
    const std::array<Case, 9> cases{{
        {{true, true, false, false, 44100.0, 44100, false}, true},
        {{false, true, false, false, 44100.0, 44100, false}, false}, // TRIM
        {{true, false, false, false, 44100.0, 44100, false}, false}, // no sample
        {{true, true, true, false, 44100.0, 44100, false}, false},   // markers already
        {{true, true, false, true, 44100.0, 44100, false}, false},   // a proposal waits
        {{true, true, false, false, 0.0, 44100, false}, false},      // no rate
        {{true, true, false, false, 44100.0, 13230, false}, false},  // exactly 0.3 s
        {{true, true, false, false, 44100.0, 13231, false}, true},   // just above
        {{true, true, false, false, 44100.0, 44100, true}, false},   // once per editor
    }};
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (tsr::ui::shouldAutoSlice (cases[i].facts), cases[i].slices) << i;
}

TEST (SampleEditorModeTest, StatusTexts)
{
    struct Case
    {
        bool asset;
        int mode;
        bool found;
        int slices;
        const char* text;
    };
    // Mode 0 is TRIM and 1 is CHOP. Without a sample the mode makes no difference, so the last two
    // rows share a text. The slice count is written just when slices were found; the third row
    // passes 1 and its text has no number.
    constexpr std::array<Case, 5> cases{{
        {true, 0, false, 1,
         "TRIM A03: drag the S / E flags (L = loop), or type exact values below. Click the waveform to "
         "listen."},
        {true, 1, true, 8,
         "8 slices found. Drag any slice (waveform or strip) onto a pad. Other cuts: change MODE / GRID / "
         "SENSITIVITY and press DETECT."},
        {true, 1, false, 1,
         "CHOP: drag any slice onto a pad. DETECT proposes new cuts, double-click adds a marker."},
        {false, 0, false, 0,
         "Pad A03 is empty. LOAD a file (it opens here in CHOP), or hold Ctrl and click a sample."},
        {false, 1, false, 0,
         "Pad A03 is empty. LOAD a file (it opens here in CHOP), or hold Ctrl and click a sample."},
    }};
    for (const auto& c : cases)
        EXPECT_EQ (tsr::ui::modeStatusText (c.asset, c.mode, c.found, c.slices, "A03"), c.text);
}

} // namespace

namespace
{
using tsr::test::clickTrack;
using tsr::ui::SampleEditor;

class SampleEditorOpening : public tsr::test::SampleEditorFixture
{
};

TEST_F (SampleEditorOpening, ChopSlicesALongSampleOnceAsOneUndoStep)
{
    // Two seconds of clicks at 120 BPM: a click every half second.
    load (2, clickTrack (2.0));
    // Two seconds are well above the 0.3 s limit and the pad has no markers yet, so this call
    // itself slices.
    editor->openPad (2, SampleEditor::chop);

    const auto slices = editor->currentSlices();
    // A lower bound, because the exact number of cuts is up to the detection. The status line must
    // still name the same number as currentSlices().
    EXPECT_GE (slices.size(), 2u);
    EXPECT_TRUE (editor->getStatusText().startsWith (juce::String ((int)slices.size()) + " slices found."));
    auto& undo = processor->getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Auto slice");

    // Markers removed: entering CHOP again slices nothing.
    editor->sliceSet().markers.clear();
    // The way through TRIM makes the next call a real entry into CHOP. The sample is long enough
    // and has no markers now, so what stops a second slicing is that this editor has already
    // sliced it.
    editor->setMode (SampleEditor::trim);
    editor->setMode (SampleEditor::chop);
    EXPECT_TRUE (editor->sliceSet().markers.empty());
    EXPECT_EQ (editor->getStatusText(),
               "CHOP: drag any slice onto a pad. DETECT proposes new cuts, double-click adds a marker.");
}

TEST_F (SampleEditorOpening, AShortSampleIsNotSliced)
{
    // 0.2 s are 8820 frames at 44100 Hz, below the 13230 of the limit.
    load (0, clickTrack (0.2));
    editor->openPad (0, SampleEditor::chop);
    EXPECT_TRUE (editor->sliceSet().markers.empty());
    // With no slicing there is no undo step either; load itself leaves none behind.
    EXPECT_FALSE (processor->getUndoManager().canUndo());
    EXPECT_EQ (editor->getStatusText(),
               "CHOP: drag any slice onto a pad. DETECT proposes new cuts, double-click adds a marker.");
}

TEST_F (SampleEditorOpening, TrimShowsTheRegionWithAMargin)
{
    // Region 1000..2000: margin max(256, 250) = 256. Region 0..length: the whole file.
    struct Case
    {
        int start, end;
        double first, last;
    };
    // The margin is a quarter of the region but at least 256 frames: 20000 / 4 = 5000 gives 5000
    // to 35000. For the whole file the margin of 22050 would reach outside on both sides, so the
    // view is cut to 0 to 88200.
    constexpr std::array<Case, 3> cases{{
        {1000, 2000, 744.0, 2256.0},
        {10000, 30000, 5000.0, 35000.0},
        {0, 88200, 0.0, 88200.0},
    }};
    for (const auto& c : cases)
    {
        // The same pad is loaded again in each round, so openPad has to set the view anew even
        // when that pad is already shown.
        load (5, clickTrack (2.0), c.start, c.end);
        editor->openPad (5, SampleEditor::trim);
        EXPECT_EQ (editor->getWaveform().getVisibleStart(), c.first) << c.start;
        EXPECT_EQ (editor->getWaveform().getVisibleEnd(), c.last) << c.start;
    }
}

TEST_F (SampleEditorOpening, AnEmptyPadShowsTheEmptyState)
{
    // Pad indices count from zero, so 3 is the pad written as A04.
    editor->openPad (3, SampleEditor::trim);
    EXPECT_EQ (editor->getShownAsset(), nullptr);
    EXPECT_TRUE (editor->getSampleKey().isEmpty());
    EXPECT_EQ (editor->getStatusText(),
               "Pad A04 is empty. LOAD a file (it opens here in CHOP), or hold Ctrl and click a sample.");
    EXPECT_EQ (editor->getWaveform().emptyTitle, "NO SAMPLE ON THIS PAD");
    EXPECT_EQ (editor->infoLeftText(), "PAD A04   EMPTY");
    EXPECT_EQ (editor->infoRightText(), "");
    // No set is ever made for the empty key.
    EXPECT_EQ (processor->sliceStore.findSet ({}), nullptr);
}

TEST_F (SampleEditorOpening, OpenSampleWithNothingChangesNothing)
{
    load (0, clickTrack (1.0));
    editor->openPad (0, SampleEditor::trim);
    // A null sample must leave both the mode and the shown sample as they were.
    editor->openSample (nullptr);
    EXPECT_EQ (editor->getMode(), SampleEditor::trim);
    EXPECT_NE (editor->getShownAsset(), nullptr);
}

TEST_F (SampleEditorOpening, TheChopKeyOpensTheCurrentPoolSampleWhenNothingIsShown)
{
    auto asset = clickTrack (1.0, 44100.0, 120.0, 1, "pool");
    {
        // Asset and state are written under one hold of the lock, so a reader that takes it cannot
        // see the asset without its loaded state. The inner block releases it before the slot is
        // selected.
        const juce::ScopedLock sl (processor->sampleBanks.getLock());
        auto& slot = processor->sampleBanks.slot (4);
        slot.asset = asset;
        slot.state = tsr::LoadState::loaded;
    }
    processor->sampleBanks.setCurrentSlot (4);
    editor->openPad (9, SampleEditor::trim);
    // Pad 9 must really be empty; otherwise the CHOP key would have a shown sample to work on and
    // the pool would not be tested.
    ASSERT_EQ (editor->getShownAsset(), nullptr);

    static_cast<juce::Button&> (control ("CHOP")).triggerClick();
    // A triggered click arrives as a message; the bound is only a deadline.
    EXPECT_TRUE (tsr::test::pumpMessagesUntil ([&] { return editor->getShownAsset() == asset.get(); }));
    EXPECT_EQ (editor->getMode(), SampleEditor::chop);
}

} // namespace
