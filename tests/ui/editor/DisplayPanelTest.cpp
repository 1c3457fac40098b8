// The display panel on a live processor: which part of the selected pad's sample it shows, the
// status line's 5 s on the fake clock, and what its region flags do when dragged.
//
//   panel 820 x 200 -> waveform 800 px wide; a sample of 8000 frames shown whole: 10 frames/px
#include "ui/panels/DisplayPanel.h"
#include "../look/MouseEvents.h"
#include "EditorTestSupport.h"
#include "SyntheticSamples.h"
#include "ui/look/ImageProbe.h"

#include <array>
#include <functional>

namespace
{
using tsr::test::mouseAt;

constexpr int frames = 8000;
constexpr int period = 400; // zero crossings every 200 frames

class DisplayPanelTest : public ::testing::Test
{
protected:
    DisplayPanelTest()
    {
        panel.setBounds (0, 0, 820, 200);
        processor->padTable.setPadSample (0, tsr::test::sineAsset (frames, period), 0, 0);
    }

    tsr::ui::WaveformView& wave() { return panel.getWaveform(); }
    void paintWave()
    {
        juce::Image image (juce::Image::ARGB, wave().getWidth(), wave().getHeight(), true);
        juce::Graphics g (image);
        wave().paintEntireComponent (g, true);
    }
    int regionStart() { return processor->padTable.row (0).regionStart.load(); }
    int regionEnd() { return processor->padTable.row (0).regionEnd.load(); }

    /** Presses at frame from, drags to frame to and lets go, with the modifiers given. */
    void dragFrames (int from, int to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& mouse = panel.getWaveMouse();
        const juce::Point<float> down (wave().frameToX (from), 60.0f);
        const juce::Point<float> at (wave().frameToX (to), 60.0f);
        mouse.mouseDown (mouseAt (wave(), down, mods));
        mouse.mouseDrag (mouseAt (wave(), at, mods, 1, down));
        mouse.mouseUp (mouseAt (wave(), at, mods, 1, down));
    }

    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    std::unique_ptr<tsr::TSRProcessor> processor = std::make_unique<tsr::TSRProcessor>();
    tsr::test::RecordingServices services{*processor};
    tsr::ui::DisplayPanel panel{services};
};

TEST_F (DisplayPanelTest, RegisteredForTheWholeOfItsLife)
{
    EXPECT_TRUE (services.registered.contains (&panel));
    {
        tsr::ui::DisplayPanel second (services);
        EXPECT_TRUE (services.registered.contains (&second));
    }
    EXPECT_EQ (services.registered.size(), 1);
}

TEST_F (DisplayPanelTest, WholeRegionShowsTheWholeSampleAndATrimmedOneHasMargins)
{
    panel.refresh();
    EXPECT_EQ (wave().asset.get(), processor->padTable.row (0).sample.load());
    EXPECT_DOUBLE_EQ (wave().viewStart, 0.0);
    EXPECT_DOUBLE_EQ (wave().viewEnd, frames);
    EXPECT_EQ (wave().regionStart, 0);
    EXPECT_EQ (wave().regionEnd, frames);

    // Region, then the view: 4 % of the region on each side, at least 64 frames.
    struct Case
    {
        int start, end;
        double shownStart, shownEnd;
    };
    constexpr std::array<Case, 3> cases{{
        {2000, 7000, 1800, 7200}, // 4 % of 5000 = 200
        {1000, 1500, 936, 1564},  // 4 % of 500 = 20, at least 64
        {0, 4000, 0, 4320},       // -160 .. 4160 moved to start at 0
    }};
    for (const auto& c : cases)
    {
        processor->padTable.setRegion (0, c.start, c.end);
        panel.refresh();
        EXPECT_DOUBLE_EQ (wave().viewStart, c.shownStart) << c.start;
        EXPECT_DOUBLE_EQ (wave().viewEnd, c.shownEnd) << c.start;
        EXPECT_EQ (wave().regionStart, c.start);
        EXPECT_EQ (wave().regionEnd, c.end);
    }
}

TEST_F (DisplayPanelTest, EmptyPadShowsNoWaveform)
{
    services.selected = 5;
    panel.refresh();
    EXPECT_EQ (wave().asset, nullptr);
    services.selected = 0;
    panel.refresh();
    EXPECT_NE (wave().asset, nullptr);
}

// A file dropped or loaded onto the selected pad: until the loader's answer arrives the header
// names the pad LOADING..., as for a pad whose record says loading, while the waveform still
// shows the sample the pad plays meanwhile.
TEST_F (DisplayPanelTest, HeaderSaysLoadingWhileTheLoaderWaitsForThePadsFile)
{
    panel.refresh();
    const auto header = [this]
    {
        const auto area = panel.getHeaderArea();
        return tsr::test::paintImage (area.getWidth(), area.getHeight(), 1.0f,
                                      [this, area] (juce::Graphics& g)
                                      {
                                          g.setOrigin (-area.getPosition());
                                          panel.paint (g);
                                      });
    };
    const auto named = header();
    const auto* shown = wave().asset.get();
    ASSERT_NE (shown, nullptr);

    auto& loader = processor->padLoader;
    loader.beginPadLoad (1);
    EXPECT_TRUE (tsr::test::sameBytes (header(), named)) << "a load onto another pad";
    loader.beginPadLoad (0);
    panel.refresh();
    const auto pending = header();
    EXPECT_FALSE (tsr::test::sameBytes (pending, named));
    EXPECT_EQ (wave().asset.get(), shown) << "the old sample still shows";

    loader.supersedeLoad (0);
    panel.refresh();
    EXPECT_TRUE (tsr::test::sameBytes (header(), named)) << "the answer (or a later choice) ends it";
    {
        const juce::ScopedLock held (processor->padTable.getLock());
        processor->padTable.pad (0).state = tsr::LoadState::loading;
    }
    EXPECT_TRUE (tsr::test::sameBytes (header(), pending)) << "the same header as a pad being relinked";
}

TEST_F (DisplayPanelTest, PlayheadMovesRepaintTheWaveformWithoutRenderingIt)
{
    panel.refresh();
    paintWave();
    const int renders = wave().getRenderCount();
    auto& counter = tsr::test::RepaintCounter::attach (wave());
    panel.refresh(); // nothing changed
    EXPECT_EQ (counter.count(), 0);
    processor->padTable.row (0).playhead.store (1234.0f);
    panel.refresh();
    EXPECT_FLOAT_EQ (wave().playhead, 1234.0f);
    EXPECT_EQ (counter.count(), 1);
    processor->padTable.row (0).playhead.store (-1.0f);
    panel.refresh();
    EXPECT_FLOAT_EQ (wave().playhead, -1.0f);
    paintWave();
    EXPECT_EQ (wave().getRenderCount(), renders);
}

// The rendered waveform depends on the sample, the range, the size and the theme only: another
// pad that plays the same whole sample shows it without rendering it again; another sample does.
TEST_F (DisplayPanelTest, APadShowingTheSameSampleAndRangeKeepsTheRenderedWaveform)
{
    tsr::SampleAsset::Ptr shared;
    {
        const juce::ScopedLock sl (processor->padTable.getLock());
        shared = processor->padTable.pad (0).asset;
    }
    processor->padTable.setPadSample (1, shared, 0, 0);
    processor->padTable.setPadSample (2, tsr::test::sineAsset (frames, period), 0, 0);

    panel.refresh();
    paintWave();
    ASSERT_EQ (wave().getRenderCount(), 1);
    services.selected = 1;
    panel.refresh();
    paintWave();
    EXPECT_EQ (wave().getRenderCount(), 1);
    services.selected = 2;
    panel.refresh();
    paintWave();
    EXPECT_EQ (wave().getRenderCount(), 2);
}

TEST_F (DisplayPanelTest, StatusShowsForFiveSecondsFromTheTickThatSawIt)
{
    processor->setStatus ("Loaded 3 files.");
    panel.refresh();
    EXPECT_EQ (panel.shownStatus(), "Loaded 3 files.");
    machine.advance (4999.0);
    panel.refresh();
    EXPECT_EQ (panel.shownStatus(), "Loaded 3 files.");
    machine.advance (1.0);
    EXPECT_TRUE (panel.shownStatus().isEmpty());

    // The same text again is a new message: another 5 s.
    processor->setStatus ("Loaded 3 files.");
    machine.advance (100.0);
    panel.refresh(); // the 5 s run from the tick that saw it
    machine.advance (4999.0);
    EXPECT_EQ (panel.shownStatus(), "Loaded 3 files.");
    machine.advance (1.0);
    EXPECT_TRUE (panel.shownStatus().isEmpty());
}

TEST_F (DisplayPanelTest, StartFlagDraggedPastTheEndStopsThirtyTwoFramesBeforeIt)
{
    processor->padTable.setRegion (0, 1000, 6000);
    panel.refresh();
    dragFrames (
        1000, 7000,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (regionStart(), 6000 - 32);
    EXPECT_EQ (regionEnd(), 6000);
    EXPECT_EQ (panel.focus.label, "Region start");
    EXPECT_EQ (panel.focus.text(), "5968 smp");
}

TEST_F (DisplayPanelTest, EndFlagDraggedBeforeTheStartStopsThirtyTwoFramesAfterIt)
{
    processor->padTable.setRegion (0, 1000, 6000);
    panel.refresh();
    dragFrames (
        6000, 200,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (regionStart(), 1000);
    EXPECT_EQ (regionEnd(), 1000 + 32);
    EXPECT_EQ (panel.focus.label, "Region end");
}

TEST_F (DisplayPanelTest, FlagSnapsToTheNearestZeroCrossingUnlessAltIsHeld)
{
    // The sine crosses zero every 200 frames; 1.5 ms at 48 kHz reaches 72 frames.
    panel.refresh(); // whole sample: 10 frames per px, so frame 6000 lies on a pixel
    dragFrames (8000, 6040);
    EXPECT_NEAR (regionEnd(), 6000, 1);

    panel.refresh();
    dragFrames (
        regionEnd(), 5050,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (regionEnd(), 5050);
}

// With Alt the flag follows the pointer unsnapped, also past either end of the sample; the
// table keeps the region inside it, and the waveform and the status line's text show the
// region as kept, never a start below 0 or an end past the sample.
TEST_F (DisplayPanelTest, AnAltFlagDragPastTheSampleShowsTheRegionAsKept)
{
    struct Case
    {
        int from, to;
        const char* label;
        int start, end;
        const char* text;
    };
    constexpr std::array<Case, 2> cases{{{1000, -500, "Region start", 0, 6000, "0 smp"},
                                         {6000, frames + 700, "Region end", 1000, frames, "8000 smp"}}};
    for (const auto& c : cases)
    {
        processor->padTable.setRegion (0, 1000, 6000);
        panel.refresh();
        dragFrames (
            c.from, c.to,
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        EXPECT_EQ (regionStart(), c.start) << c.label;
        EXPECT_EQ (regionEnd(), c.end) << c.label;
        EXPECT_EQ (wave().regionStart, c.start) << c.label;
        EXPECT_EQ (wave().regionEnd, c.end) << c.label;
        EXPECT_EQ (panel.focus.label, c.label);
        EXPECT_EQ (panel.focus.text(), c.text) << c.label;
    }
}

// A flag drag is one undo step, named as the sample editor's own region drags.
TEST_F (DisplayPanelTest, AFlagDragIsOneUndoStep)
{
    processor->padTable.setRegion (0, 1000, 6000);
    panel.refresh();
    dragFrames (
        6000, 4000,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    ASSERT_EQ (regionEnd(), 4000);
    auto& history = processor->getUndoManager();
    EXPECT_EQ (history.getUndoDescriptions().joinIntoString ("|"), "Trim");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (regionStart(), 1000);
    EXPECT_EQ (regionEnd(), 6000);
}

TEST_F (DisplayPanelTest, PlainClickOpensTheEditorButAClickOnAFlagDoesNot)
{
    int clicks = 0;
    panel.onWaveClick = [&clicks] { ++clicks; };
    processor->padTable.setRegion (0, 1000, 6000);
    panel.refresh();
    auto& mouse = panel.getWaveMouse();

    const juce::Point<float> middle (wave().frameToX (3500), 50.0f);
    mouse.mouseDown (mouseAt (wave(), middle));
    mouse.mouseUp (mouseAt (wave(), middle));
    EXPECT_EQ (clicks, 1);

    const juce::Point<float> onFlag (wave().frameToX (1000) + 3.0f, 50.0f);
    mouse.mouseDown (mouseAt (wave(), onFlag));
    mouse.mouseUp (mouseAt (wave(), onFlag));
    EXPECT_EQ (clicks, 1);

    mouse.mouseDown (mouseAt (wave(), middle, tsr::test::rightButton()));
    mouse.mouseUp (mouseAt (wave(), middle, tsr::test::rightButton()));
    EXPECT_EQ (clicks, 1);
}

TEST_F (DisplayPanelTest, AfterAFlagDragTheNextRefreshReadsThePadAgain)
{
    processor->padTable.setRegion (0, 1000, 6000);
    panel.refresh();
    dragFrames (
        6000, 4000,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    wave().regionEnd = 1; // anything the drag left behind
    panel.refresh();
    EXPECT_EQ (wave().regionEnd, 4000);
}

// A flag drag moves the region of the pad and sample it was pressed on: once another pad is
// selected (a pad key, a MIDI binding) or the pad plays another sample, the pointer's frames
// on screen are not theirs. The drag ends there, and the rest of the press moves nothing: its
// "Trim" step stands while the pad plays the sample it trimmed, and none when a load that
// finished (with no step of its own, which would have ended the drag first) put another there.
//
//   pad 0: region 1000 .. 6000, E dragged to 4000, then the change, then on to 2000 and 5000
//   pad 1: the same sine, region 500 .. 3000
TEST_F (DisplayPanelTest, AFlagDragStaysOnThePadAndSampleItWasPressedOn)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        const char* steps; // newest first
    };
    const std::array<Case, 2> cases{{
        {"another pad selected", [this] { services.selected = 1; }, "Trim"},
        {"the pad's sample replaced by a load that finished (a relink, a restored project's)",
         [this] { processor->padLoader.assignAssetToPad (0, tsr::test::sineAsset (frames, period), {}); },
         ""},
    }};
    const auto regions = [this]
    {
        const auto& table = processor->padTable;
        return std::array<int, 4>{table.row (0).regionStart.load(), table.row (0).regionEnd.load(),
                                  table.row (1).regionStart.load(), table.row (1).regionEnd.load()};
    };
    const juce::ModifierKeys alt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    auto& history = processor->getUndoManager();
    auto& mouse = panel.getWaveMouse();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        services.selected = 0;
        processor->padTable.setPadSample (0, tsr::test::sineAsset (frames, period), 0, 0);
        processor->padTable.setPadSample (1, tsr::test::sineAsset (frames, period), 0, 0);
        processor->padTable.setRegion (0, 1000, 6000);
        processor->padTable.setRegion (1, 500, 3000);
        tsr::EditHistory::clear (history);
        panel.refresh();

        const juce::Point<float> down (wave().frameToX (6000), 60.0f);
        const auto at = [this] (int frame) { return juce::Point<float> (wave().frameToX (frame), 60.0f); };
        mouse.mouseDown (mouseAt (wave(), down, alt));
        mouse.mouseDrag (mouseAt (wave(), at (4000), alt, 1, down));
        ASSERT_EQ (regionEnd(), 4000);
        c.change();
        const auto changed = regions();
        for (const int frame : {2000, 5000})
            mouse.mouseDrag (mouseAt (wave(), at (frame), alt, 1, down));
        mouse.mouseUp (mouseAt (wave(), at (5000), alt, 1, down));

        EXPECT_EQ (regions(), changed) << "the rest of the press moves nothing";
        EXPECT_EQ (regions()[2], 500);
        EXPECT_EQ (regions()[3], 3000) << "the other pad keeps its region";
        EXPECT_EQ (history.getUndoDescriptions().joinIntoString ("|"), juce::String (c.steps));
    }
}

} // namespace
