// A face that costs almost nothing while nothing happens: the pads, the screen and the bezel
// are painted once into pictures and copied after; the display repaints a text band only when
// its text changed; the idle show repaints only the pads whose light moved.
//
//   pad grid 484 x 484 (cells 102 x 105, faces 92 x 78); display 720 x 310
#include "PadTestSupport.h"
#include "support/PixelLayouts.h"
#include "ui/look/DirectPixels.h"
#include "ui/look/LedMeter.h"
#include "ui/panels/DisplayPanel.h"
#include "ui/panels/PadGrid.h"

#include <cmath>
#include <cstring>
#include <set>

namespace
{
juce::Image paintInto (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::RGB, (int)std::ceil (c.getWidth() * scale), (int)std::ceil (c.getHeight() * scale),
                       true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

bool PadGridLit (int position, double seconds)
{
    return tsr::ui::PadGrid::idleLight (position, seconds).second > 0.02f;
}

struct QuietEditorTest : tsr::test::EditorFixture
{
};

struct QuietPadsTest : tsr::test::EditorFixture
{
    tsr::test::GridServices services{*processor};
    tsr::ui::PadGrid grid{services};

    QuietPadsTest()
    {
        grid.setBounds (0, 0, 484, 484);
        grid.setVisible (true);
        grid.refresh();
        machine.advance (1000);
    }

    int renders (int p) const
    {
        const auto& l = grid.getLayers (p);
        return l.well.renders + l.rubber.renders + l.rim.renders + l.dark.renders;
    }
};

TEST_F (QuietPadsTest, UnlitPadsAreCopiedFromOnePictureEach)
{
    tsr::test::loadPad (*processor, 3);
    for (const float scale : {1.0f, 1.6f})
    {
        paintInto (grid, scale);
        std::array<int, 16> before{};
        for (int p = 0; p < 16; ++p)
            before[(size_t)p] = renders (p);
        const int hits = grid.getLayers (3).dark.hits;
        paintInto (grid, scale);
        for (int p = 0; p < 16; ++p)
            EXPECT_EQ (renders (p), before[(size_t)p]) << "pad " << p << " at " << scale;
        EXPECT_EQ (grid.getLayers (3).dark.hits, hits + 1) << scale;
    }
}

TEST_F (QuietPadsTest, ALitPadDrawsItsLightBetweenItsPicturesAndRendersNothingWhileItFades)
{
    processor->padTable.row (5).hitCount.store (1);
    processor->padTable.row (5).lastVelocity.store (1.0f);
    grid.refresh();
    paintInto (grid);
    const auto& layers = grid.getLayers (5);
    ASSERT_EQ (layers.well.renders, 1);
    ASSERT_EQ (layers.rubber.renders, 1);
    ASSERT_EQ (layers.rim.renders, 1);
    for (int frame = 0; frame < 5; ++frame)
    {
        machine.advance (33.0);
        paintInto (grid);
    }
    EXPECT_EQ (layers.well.renders + layers.rubber.renders + layers.rim.renders, 3);
    EXPECT_EQ (layers.well.hits, 5);
    EXPECT_EQ (layers.rim.hits, 5);

    // A new name is new print on the face: its rim is painted again, once.
    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        processor->padTable.pad (5).label = "KICK";
    }
    paintInto (grid);
    paintInto (grid);
    EXPECT_EQ (layers.rim.renders, 2);
}

// The middle of a lit rubber is blended straight into the pixels in one pass: what it shows is
// what the framework's own four passes show, byte for byte, at every scale and whatever the clip.
TEST_F (QuietPadsTest, ALitRubberBlendedInOnePassIsWhatTheFrameworkPaints)
{
    tsr::test::loadPad (*processor, 3);
    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        processor->padTable.pad (3).label = "KICK";
    }
    services.selected = 3;
    grid.setKeyLit (6, true); // pressed: a smaller rubber
    grid.setIdleShow (true);
    machine.advance (3500.0); // the diagonal wave: the pads lit, each its own colour and level
    grid.refresh();
    int lit = 0;
    for (int p = 0; p < 16; ++p)
        lit += p == 6 || tsr::ui::PadGrid::idleLight (p, 3.5).second > 0.02f ? 1 : 0;
    ASSERT_GE (lit, 14);

    // As in the editor: in a window, inside a face scaled by a transform, off the face's origin.
    juce::Component window, face;
    window.addAndMakeVisible (face);
    face.setBounds (0, 0, 560, 560);
    face.addAndMakeVisible (grid);
    grid.setTopLeftPosition (33, 41);

    // A clip with holes and edges through the faces, as several repaints and an opaque box over
    // the grid leave it.
    juce::RectangleList<int> holes (face.getLocalBounds());
    holes.subtract ({93, 81, 90, 50});
    holes.subtract ({283, 341, 17, 120});
    holes.subtract ({0, 274, 560, 3});

    const auto paint = [&] (tsr::test::PixelLayout layout, float scale, const juce::RectangleList<int>* clip,
                            bool direct)
    {
        const int before = tsr::ui::DirectPixels::blends;
        tsr::ui::DirectPixels::enabled = direct;
        const int side = (int)std::ceil (560 * scale);
        window.setSize (side, side);
        face.setTransform (juce::AffineTransform::scale (scale));
        auto image = tsr::test::imageIn (layout, side, side);
        image.clear (image.getBounds(), juce::Colour (0xff405060));
        {
            juce::Graphics g (image);
            if (clip != nullptr)
            {
                juce::RectangleList<int> scaled;
                for (const auto& area : *clip)
                    scaled.add ((area.toFloat() * scale).getSmallestIntegerContainer());
                g.reduceClipRegion (scaled);
            }
            window.paintEntireComponent (g, true);
        }
        tsr::ui::DirectPixels::enabled = true;
        return std::pair{image, tsr::ui::DirectPixels::blends - before};
    };
    for (const auto layout : tsr::test::pixelLayouts)
        for (const float scale : {1.0f, 1.25f, 1.5f, 1.6f, 2.0f})
            for (const juce::RectangleList<int>* clip :
                 {(const juce::RectangleList<int>*)nullptr, (const juce::RectangleList<int>*)&holes})
            {
                const auto [framework, none] = paint (layout, scale, clip, false);
                const auto [direct, blended] = paint (layout, scale, clip, true);
                EXPECT_EQ (none, 0);
                EXPECT_EQ (blended, lit) << scale;
                const juce::Image::BitmapData a (framework, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (direct, juce::Image::BitmapData::readOnly);
                int differing = 0;
                for (int y = 0; y < framework.getHeight(); ++y)
                    differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y),
                                              (size_t)(framework.getWidth() * a.pixelStride)) != 0;
                EXPECT_EQ (differing, 0) << "rows that differ in the " << tsr::test::nameOf (layout) << " at scale "
                                         << scale << (clip != nullptr ? " with holes" : "");
            }

    // Into an image with alpha the framework paints as before.
    const int before = tsr::ui::DirectPixels::blends;
    juce::Image argb (juce::Image::ARGB, 484, 484, true);
    juce::Graphics g (argb);
    grid.paintEntireComponent (g, true);
    EXPECT_EQ (tsr::ui::DirectPixels::blends, before);
}

TEST_F (QuietPadsTest, IdleShowRepaintsOnlyThePadsWhoseLightMoved)
{
    const double start = machine.highResolution;
    grid.setIdleShow (true);
    auto& counter = tsr::test::RepaintCounter::attach (grid);
    // 33 s in: the sweeping bar, which leaves the columns far from it dark. Painted once, so the
    // eighth tick's sweep finds every face as it was painted.
    machine.advance (33000.0);
    grid.refresh();
    paintInto (grid);
    counter.areas.clear();
    machine.advance (33.0);
    grid.refresh();

    const double seconds = (machine.highResolution - start) / 1000.0;
    juce::RectangleList<int> asked;
    for (const auto& a : counter.areas)
        asked.add (a);
    int lit = 0;
    for (int p = 0; p < 16; ++p)
    {
        const auto glow = grid.padFaceBounds (p).expanded (9);
        const bool dark = !PadGridLit (p, seconds);
        lit += dark ? 0 : 1;
        if (dark)
            EXPECT_FALSE (asked.intersectsRectangle (grid.padFaceBounds (p))) << "pad " << p;
        else
            EXPECT_TRUE (asked.containsRectangle (glow)) << "pad " << p;
    }
    EXPECT_GT (lit, 0);
    EXPECT_LT (lit, 16) << "the sweeping bar leaves some pads dark";
    // Lit cells side by side in a row ask for one area: one copy to the screen, not one each.
    int runs = 0;
    for (int p = 0; p < 16; ++p)
        runs += PadGridLit (p, seconds) && (p % 4 == 0 || !PadGridLit (p - 1, seconds)) ? 1 : 0;
    EXPECT_EQ ((int)counter.areas.size(), runs);
    EXPECT_LT (runs, lit);
}

// Every eighth tick the grid looks for faces that changed without a tick seeing it: a face that
// looks as it was painted asks for nothing, one that changed asks for its light area once.
TEST_F (QuietPadsTest, TheEighthTickSweepRepaintsOnlyTheFacesThatChanged)
{
    tsr::test::loadPad (*processor, 3);
    paintInto (grid);
    auto& counter = tsr::test::RepaintCounter::attach (grid);
    for (int i = 0; i < 16; ++i)
        grid.refresh();
    EXPECT_EQ (counter.count(), 0) << "two sweeps over faces as they were painted";

    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        processor->padTable.pad (5).label = "SNARE";
    }
    for (int i = 0; i < 8; ++i)
        grid.refresh();
    EXPECT_EQ (counter.areas, std::vector<juce::Rectangle<int>> {grid.lightArea (5)});

    // A paint that reaches only part of the face leaves the old name showing elsewhere.
    {
        juce::Image image (juce::Image::RGB, 484, 484, true);
        juce::Graphics g (image);
        g.reduceClipRegion (grid.lightArea (5).withHeight (10));
        grid.paintEntireComponent (g, true);
    }
    counter.areas.clear();
    for (int i = 0; i < 8; ++i)
        grid.refresh();
    EXPECT_EQ (counter.areas, std::vector<juce::Rectangle<int>> {grid.lightArea (5)}) << "painted in part only";

    paintInto (grid);
    counter.areas.clear();
    for (int i = 0; i < 8; ++i)
        grid.refresh();
    EXPECT_EQ (counter.count(), 0) << "the new name was painted";
}

// Every sixth tick the editor looks at what the pad info block and the page title show: only
// a change repaints them.
TEST_F (QuietEditorTest, TheSixthTickSweepRepaintsTheInfoBlockAndTitleOnlyWhenTheyChanged)
{
    auto& e = open();
    e.setVisible (true); // a hidden editor passes no repaint on
    paintInto (e);
    auto& counter = tsr::test::RepaintCounter::attach (e.getChassis());
    const auto info = e.getLayoutAreas()[tsr::TSREditor::padInfoBlock];
    const juce::Rectangle<int> title (20, 548, 856, 26);
    const auto asked = [&counter] (juce::Rectangle<int> area)
    { return std::count (counter.areas.begin(), counter.areas.end(), area); };
    for (int i = 0; i < 12; ++i)
        machine.tick();
    EXPECT_EQ (asked (info), 0) << "two sweeps, nothing changed";
    EXPECT_EQ (asked (title), 0);

    {
        const juce::ScopedLock lock (processor->padTable.getLock());
        processor->padTable.pad (e.selectedPad()).label = "SNARE";
    }
    for (int i = 0; i < 6; ++i)
        machine.tick();
    EXPECT_EQ (asked (info), 1) << "the selected pad's new name";
    EXPECT_EQ (asked (title), 0);

    paintInto (e);
    counter.areas.clear();
    for (int i = 0; i < 6; ++i)
        machine.tick();
    EXPECT_EQ (asked (info), 0) << "the name was painted";
}

struct QuietDisplayTest : tsr::test::EditorFixture
{
    tsr::test::RecordingServices services{*processor};
    tsr::ui::DisplayPanel panel{services};
    tsr::test::RepaintCounter* counter = nullptr;

    QuietDisplayTest()
    {
        panel.setBounds (0, 0, 720, 310);
        panel.setVisible (true);
        processor->padTable.setPadSample (0, tsr::test::makeSine (44100), 0, 0);
        panel.refresh();
        counter = &tsr::test::RepaintCounter::attach (panel);
    }
};

TEST_F (QuietDisplayTest, QuietTicksRepaintNothingAndEachChangeOnlyItsBand)
{
    for (int i = 0; i < 5; ++i)
        panel.refresh();
    EXPECT_EQ (counter->count(), 0) << "nothing changed";

    struct Change
    {
        const char* what;
        std::function<void()> make;
        juce::Rectangle<int> band;
    };
    const Change changes[] = {
        {"a status message", [this] { processor->setStatus ("Loaded 3 files."); }, panel.getStatusArea()},
        {"the status running out", [this] { machine.advance (5000.0); }, panel.getStatusArea()},
        {"the pad's name",
         [this]
         {
             const juce::ScopedLock lock (processor->padTable.getLock());
             processor->padTable.pad (0).label = "SNARE";
         },
         panel.getHeaderArea()},
        {"the region", [this] { processor->padTable.setRegion (0, 100, 22050); }, panel.getInfoArea()},
    };
    for (const auto& change : changes)
    {
        change.make();
        counter->areas.clear();
        panel.refresh();
        // A new region also shows on the waveform, which repaints itself.
        const auto asked = std::count (counter->areas.begin(), counter->areas.end(), change.band);
        EXPECT_EQ (asked, 1) << change.what;
        for (const auto& band : {panel.getHeaderArea(), panel.getInfoArea(), panel.getStatusArea()})
            if (band != change.band)
                EXPECT_EQ (std::count (counter->areas.begin(), counter->areas.end(), band), 0) << change.what;
    }
}

TEST_F (QuietDisplayTest, BackgroundIsPaintedOnceAndAMovingPlayheadRepaintsTwoStrips)
{
    paintInto (panel);
    paintInto (panel);
    EXPECT_EQ (panel.getBackground().renders, 1);
    EXPECT_EQ (panel.getBackground().hits, 1);

    auto& wave = panel.getWaveform();
    processor->padTable.row (0).playhead.store (1000.0f);
    panel.refresh();
    counter->areas.clear();
    processor->padTable.row (0).playhead.store (3000.0f);
    panel.refresh();
    ASSERT_EQ (counter->count(), 2) << "where the playhead was and where it is";
    for (const float frame : {1000.0f, 3000.0f})
    {
        const float x = wave.frameToX (frame) + (float)wave.getX();
        EXPECT_TRUE (std::any_of (counter->areas.begin(), counter->areas.end(),
                                  [x] (const juce::Rectangle<int>& a)
                                  { return a.getX() < x - 3.0f && a.getRight() > x + 3.0f && a.getWidth() < 12; }))
            << frame;
    }
}

TEST (QuietMeterTest, RepaintsOnlyWhenASegmentLightsOrGoesDark)
{
    tsr::ui::LedMeter meter;
    meter.setBounds (0, 0, 11, 80);
    meter.setVisible (true);
    float level = 0.0f;
    bool clipped = false;
    meter.level = [&level] { return level; };
    meter.clip = [&clipped] { return clipped; };
    auto& counter = tsr::test::RepaintCounter::attach (meter);
    struct Step
    {
        const char* what;
        float level;
        bool clip;
        bool repaints;
    };
    // Twelve segments 48/11 dB apart from -48 dB: -6 dB lights ten, -5.5 dB still ten.
    const Step steps[] = {{"silence", 0.0f, false, false},
                          {"below the lowest segment", 0.001f, false, false},
                          {"-6 dB", 0.5f, false, true},
                          {"-6 dB again", 0.5f, false, false},
                          {"within the same segment", 0.53f, false, false},
                          {"the clip lamp", 0.53f, true, true},
                          {"silence again", 0.0f, false, true}};
    paintInto (meter);
    for (const auto& step : steps)
    {
        level = step.level;
        clipped = step.clip;
        counter.areas.clear();
        meter.followLevel();
        EXPECT_EQ (counter.count(), step.repaints ? 1 : 0) << step.what;
        paintInto (meter);
    }
}

struct QuietBezelTest : tsr::test::EditorFixture
{
};

TEST_F (QuietBezelTest, TheBezelAndTheReliefUnderItAreOnePicture)
{
    auto& editor = open();
    machine.advance (400.0); // past the live resize of the opening, which draws the bezel itself
    juce::Component window;
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addAndMakeVisible (editor);
    paintInto (window);
    paintInto (window);
    EXPECT_EQ (editor.getBezelPicture().renders, 1);
    EXPECT_EQ (editor.getBezelPicture().hits, 1);

    // A meter's repaint does not reach the bezel: nothing of it is drawn. The bezel's title
    // repainted is copied from the picture.
    struct Repaint
    {
        juce::Rectangle<int> area;
        int hits;
    };
    for (const auto& [area, hits] : {Repaint{{1354, 80, 11, 80}, 1}, Repaint{{40, 64, 300, 14}, 2}})
    {
        editor.repaint (area);
        juce::Image image (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        window.paintEntireComponent (g, true);
        EXPECT_EQ (editor.getBezelPicture().hits, hits) << area.toString();
    }
    EXPECT_EQ (editor.getBezelPicture().renders, 1);
    window.removeChildComponent (&editor);
}
} // namespace
