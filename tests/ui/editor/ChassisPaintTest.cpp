// The chassis painter on a live editor: the body relief held stale through a live resize until
// the window has rested 300 ms, the MIDI LEARN reminder blinking while a learn waits, every view
// of the info block painted, the logo opening the About overlay on its first page, and the
// tick's part: the MIDI IN lamp lit by input, the MIDI LEARN reminder repainted as it comes,
// blinks and goes, and the stale relief rebuilt once resizing stopped.
#include "EditorTestSupport.h"
#include "OnScreen.h"
#include "support/MessagePump.h"
#include "ui/look/ImageProbe.h"

#include <array>
#include <functional>

namespace
{
using tsr::test::EditorFixture;

struct ChassisPaintTest : EditorFixture
{
    /** The chassis body alone (no controls), as the editor's transform would draw it. */
    juce::Image paintBody (float scale)
    {
        return tsr::test::paintImage (tsr::TSREditor::chassisWidth, tsr::TSREditor::chassisHeight, scale,
                                      [this] (juce::Graphics& g) { editor->getChassis().onPaint (g); });
    }

    /** Pixels in a chassis rectangle (scale 1) within a few steps of a colour. */
    static int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - colour.getRed()) < 10 &&
                    std::abs (c.getGreen() - colour.getGreen()) < 10 &&
                    std::abs (c.getBlue() - colour.getBlue()) < 10)
                    ++count;
            }
        return count;
    }
};

TEST_F (ChassisPaintTest, LiveResizeKeepsTheStaleReliefUntil300MsAfterTheLastChange)
{
    auto& editor = open();
    const auto& cache = editor.getPanelCache();
    machine.highResolution += 1000.0;
    paintBody (1.0f);
    const auto rested = cache.image();
    ASSERT_TRUE (rested.isValid());
    EXPECT_FALSE (cache.isStale());

    // Two size changes 150 ms apart; the wait counts from the second.
    editor.setSize (1680, 1080);
    paintBody (1.2f);
    EXPECT_TRUE (cache.isStale());
    EXPECT_EQ (cache.image(), rested);
    machine.highResolution += 150.0;
    editor.setSize (1540, 990);

    struct Step
    {
        double wait;
        bool stale;
    };
    constexpr std::array<Step, 3> steps{{{0.0, true}, {299.0, true}, {1.0, false}}};
    for (const auto& step : steps)
    {
        machine.highResolution += step.wait;
        paintBody (1.1f);
        EXPECT_EQ (cache.isStale(), step.stale) << "after " << step.wait;
        EXPECT_EQ (cache.image() == rested, step.stale) << "after " << step.wait;
    }
    EXPECT_NEAR (cache.scale(), 1.1f, 1.0e-4f);
    EXPECT_EQ (cache.image().getWidth(), 1540);
}

TEST_F (ChassisPaintTest, MidiInputLightsTheLampFor120Ms)
{
    open();
    const juce::Rectangle<int> lamp (806, 23, 12, 12);
    const auto lampOf = [&] { return paintBody (1.0f).getClippedImage (lamp).createCopy(); };
    machine.highResolution += 1000.0;
    const auto dark = lampOf();

    // The tick notices the engine's count move and takes the input's time from its clock.
    processor->samplerEngine.midiActivity.fetch_add (1);
    EXPECT_TRUE (tsr::test::sameBytes (lampOf(), dark)) << "lit before a tick";
    machine.tick();
    EXPECT_FALSE (tsr::test::sameBytes (lampOf(), dark));
    machine.highResolution += 119.0;
    EXPECT_FALSE (tsr::test::sameBytes (lampOf(), dark));
    machine.highResolution += 1.0;
    EXPECT_TRUE (tsr::test::sameBytes (lampOf(), dark));
}

TEST_F (ChassisPaintTest, TimerRebuildsAStaleReliefOnceTheWindowRested)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    auto& editor = open();
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    const auto& cache = editor.getPanelCache();
    machine.highResolution += 1000.0;
    paintBody (1.0f);
    ASSERT_TRUE (cache.image().isValid());

    editor.setSize (1540, 990);
    paintBody (1.1f);
    ASSERT_TRUE (cache.isStale());

    // The tick asks for the whole body once the window has rested 300 ms, not before.
    const auto& asked = tsr::test::RepaintCounter::attach (editor.getChassis());
    struct Step
    {
        double wait;
        bool whole;
    };
    constexpr std::array<Step, 3> steps{{{0.0, false}, {299.0, false}, {1.0, true}}};
    for (const auto& step : steps)
    {
        machine.highResolution += step.wait;
        const int before = asked.wholeCount();
        machine.tick();
        EXPECT_EQ (asked.wholeCount() > before, step.whole) << "after " << step.wait;
        EXPECT_TRUE (cache.isStale()) << "rebuilt outside a paint, after " << step.wait;
    }

    // The paint it asked for rebuilds the relief, whenever the machine gets round to it.
    EXPECT_TRUE (tsr::test::pumpMessagesUntil ([&] { return !cache.isStale(); }, 60000));
    editor.removeFromDesktop();
}

TEST_F (ChassisPaintTest, MidiLearnReminderBlinksWhileALearnWaits)
{
    open();
    const juce::Rectangle<int> reminder (680, 20, 116, 18);
    const juce::Rectangle<int> topStrip (0, 0, 1400, 58); // all the reminder could touch
    // Palette colour 39 with each channel scaled by 0.8333, the even-period colour.
    const juce::Colour steady{0xff5aa6d4};
    machine.system = 300u * 334u; // an even 300 ms period
    EXPECT_EQ (countNear (paintBody (1.0f), reminder, steady), 0);

    processor->midiMapping.startPadNoteLearn (2);
    EXPECT_GT (countNear (paintBody (1.0f), reminder, steady), 20);
    machine.system += 300u; // odd: the reminder fades to alpha 0.35
    EXPECT_EQ (countNear (paintBody (1.0f), reminder, steady), 0);

    processor->midiMapping.cancelLearn();
    processor->midiMapping.startBulkPadNoteLearn (0);
    machine.system += 300u;
    EXPECT_GT (countNear (paintBody (1.0f), reminder, steady), 20);
    processor->midiMapping.cancelLearn();
}

// The reminder as a window shows it. The editor keeps its face as a picture, so a change of the
// body shows only where something asks for a repaint: on each tick, the areas asked must cover
// every pixel of the body that changed, when a learn starts, at each blink, when it ends.
// Once nothing waits, the tick leaves the reminder's box alone.
TEST_F (ChassisPaintTest, TheTickRepaintsTheMidiLearnReminderAsItComesBlinksAndGoes)
{
    auto& e = open();
    e.setVisible (true); // a hidden editor passes no repaint on
    auto& mapping = processor->midiMapping;
    const juce::Rectangle<int> reminder (680, 20, 116, 18);
    const juce::Rectangle<int> topStrip (0, 0, 1400, 58); // all the reminder could touch
    machine.system = 300u * 334u; // an even 300 ms period: the steady colour
    machine.tick();
    auto& asked = tsr::test::RepaintCounter::attach (e);
    auto shown = paintBody (1.0f);

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const std::array<Step, 6> steps{{
        {"a pad-note learn starts", [&] { mapping.startPadNoteLearn (2); }},
        {"it blinks", [&] { machine.system += 300u; }},
        {"and back", [&] { machine.system += 300u; }},
        {"it is cancelled", [&] { mapping.cancelLearn(); }},
        {"a bulk learn starts", [&] { mapping.startBulkPadNoteLearn (0); }},
        {"it ends", [&] { mapping.cancelLearn(); }},
    }};
    for (const auto& step : steps)
    {
        const auto from = asked.areas.size();
        step.change();
        machine.tick();
        juce::RectangleList<int> repainted;
        for (auto i = from; i < asked.areas.size(); ++i)
            repainted.add (e.getChassis().getLocalArea (&e, asked.areas[i]));
        const auto now = paintBody (1.0f);
        int changed = 0, uncovered = 0;
        for (int y = 0; y < topStrip.getBottom(); ++y)
            for (int x = 0; x < topStrip.getRight(); ++x)
                if (now.getPixelAt (x, y) != shown.getPixelAt (x, y))
                {
                    ++changed;
                    uncovered += repainted.containsPoint ({x, y}) ? 0 : 1;
                }
        EXPECT_GT (changed, 20) << step.what;
        EXPECT_EQ (uncovered, 0) << step.what << ": changed pixels left as the picture had them";
        shown = now;
    }

    const auto from = asked.areas.size();
    machine.system += 300u;
    machine.tick();
    for (auto i = from; i < asked.areas.size(); ++i)
        EXPECT_FALSE (e.getChassis().getLocalArea (&e, asked.areas[i]).intersects (reminder))
            << "nothing waits: no repaint of the reminder";
}

TEST_F (ChassisPaintTest, EachViewOfThePadInfoBlockPaintsSomethingOfItsOwn)
{
    auto& editor = open();
    auto& engine = processor->samplerEngine;
    const auto before = paintBody (1.0f);

    // One change at a time: a recorded hit (from an unknown source), the sample-bank view
    // without a current slot, then with one.
    engine.lastTriggerPad.store (17);
    engine.lastTriggerVelocity.store (99);
    engine.lastTriggerSource.store (12);
    const auto hit = paintBody (1.0f);
    editor.getBankView().sampleBankView = true;
    const auto bank = paintBody (1.0f);
    processor->sampleBanks.setCurrentSlot (5);
    const auto slot = paintBody (1.0f);
    engine.instrument.store (true);
    engine.instrumentOct.store (-2);
    editor.getBankView().sampleBankView = false;
    const auto instrument = paintBody (1.0f);

    EXPECT_FALSE (tsr::test::sameBytes (before, hit));
    EXPECT_FALSE (tsr::test::sameBytes (hit, bank));
    EXPECT_FALSE (tsr::test::sameBytes (bank, slot));
    EXPECT_FALSE (tsr::test::sameBytes (slot, instrument));
}

TEST_F (ChassisPaintTest, LogoOpensTheAboutOverlayOnItsFirstPage)
{
    auto& editor = open();
    auto& about = editor.getAboutOverlay();
    about.setPage (2);
    ASSERT_NE (editor.getLogoHotspot().onClick, nullptr);
    editor.getLogoHotspot().onClick();
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (about.getPage(), 0);
}

} // namespace
