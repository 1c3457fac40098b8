// The job strip follows the processor's job record on every refresh: visible exactly while a
// job is busy, with its name and clamped progress; its CANCEL key sets the job's cancel flag.
#include "ui/look/JobStrip.h"
#include "../look/ImageProbe.h"
#include "EditorTestSupport.h"
#include "OnScreen.h"
#include "ui/look/FontSet.h"
#include "ui/look/ThemePalette.h"

#include <array>

namespace
{
using tsr::ui::JobStrip;
using JobStripEditorTest = tsr::test::EditorFixture;

TEST_F (JobStripEditorTest, ShowsWhileTheProcessorsJobIsBusyAndCancelsIt)
{
    TSR_SKIP_WITHOUT_WINDOWS();
    auto& editor = open();
    // Refreshes reach what is showing: the editor goes on the screen.
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    auto& strip = editor.getJobStrip();
    auto& job = processor->getJobState();
    machine.tick();
    EXPECT_FALSE (strip.isVisible());

    // What a running job writes from its thread.
    job.busy.store (true);
    job.progress.store (0.4f);
    machine.tick();
    EXPECT_TRUE (strip.isVisible());
    EXPECT_FLOAT_EQ (strip.getProgress(), 0.4f);
    EXPECT_EQ (strip.getJobName(), processor->getJobName());

    EXPECT_FALSE (job.cancel.load());
    strip.getCancelKey().onClick();
    EXPECT_TRUE (job.cancel.load());
    EXPECT_TRUE (strip.isVisible()) << "the strip stays until the job has stopped";

    job.busy.store (false);
    machine.tick();
    EXPECT_FALSE (strip.isVisible());
}

TEST (JobStripWidget, RegistersWhileItLivesAndLaysOutItsKey)
{
    tsr::TSRProcessor processor;
    tsr::test::RecordingServices services (processor);
    {
        JobStrip strip (services);
        EXPECT_TRUE (services.registered.contains (&strip));
        strip.setBounds (0, 0, 500, 36);
        // min(500, 88) - 8 = 80 px wide, 4 px from the right, 2 px from top and bottom.
        EXPECT_EQ (strip.getCancelKey().getBounds(), juce::Rectangle<int> (416, 2, 80, 32));
        EXPECT_EQ (strip.getCancelKey().getStyle(), tsr::ui::HardwareButton::grey);
        EXPECT_EQ (strip.getCancelKey().getButtonText(), "CANCEL");
        strip.setBounds (0, 0, 60, 36);
        EXPECT_EQ (strip.getCancelKey().getBounds(), juce::Rectangle<int> (4, 2, 52, 32));
    }
    EXPECT_TRUE (services.registered.isEmpty());
}

TEST (JobStripWidget, ProgressBarFillIsClamped)
{
    struct Case
    {
        float progress, filled; // the share of the track in the fill colour
    };
    constexpr std::array<Case, 5> cases{{{-0.5f, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {1.3f, 1}}};
    const juce::Rectangle<float> bounds (0, 0, 600, 36);
    const auto track = JobStrip::trackArea (bounds);
    // Content 12 px in at the sides, 6 at top and bottom, less 90 px for the key; the name takes
    // the first 230 px; the track is the rest, 6 px in at top and bottom.
    EXPECT_EQ (track, juce::Rectangle<float> (242, 12, 256, 12));
    const auto fill = tsr::ui::ThemePalette::get()[30];
    for (const auto& c : cases)
    {
        const auto image = tsr::test::paintImage (
            600, 36, 1.0f,
            [&] (juce::Graphics& g) { JobStrip::paintStrip (g, bounds, "RENDER", c.progress); });
        int filled = 0;
        for (int x = (int)track.getX(); x < (int)track.getRight(); ++x)
            filled += image.getPixelAt (x, 18) == fill ? 1 : 0;
        EXPECT_NEAR (filled, c.filled * track.getWidth(), 3.0f) << c.progress;
        // Nothing of the fill beyond the track's end.
        EXPECT_NE (image.getPixelAt ((int)track.getRight() + 1, 18), fill) << c.progress;
    }
}

TEST (JobStripWidget, NameIsUpperCaseAndEndsInAnEllipsisWhenTooWide)
{
    const auto font = tsr::ui::FontSet::font (1, 14.0f);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar)0x2026);
    EXPECT_EQ (JobStrip::fitName ("Resampling A01", 230.0f), "RESAMPLING A01");
    const juce::String longName = "Collecting samples into a folder with a very long name indeed, and more";
    const auto fitted = JobStrip::fitName (longName, 230.0f);
    EXPECT_TRUE (fitted.endsWith (ellipsis)) << fitted;
    EXPECT_TRUE (longName.toUpperCase().startsWith (fitted.dropLastCharacters (1).trimEnd())) << fitted;
    EXPECT_LE (font.getStringWidthFloat (fitted), 230.0f);
    EXPECT_GT (font.getStringWidthFloat (fitted), 200.0f) << "cut no more than it must";
    EXPECT_EQ (JobStrip::fitName ("WHATEVER", 0.0f), ellipsis);
}

} // namespace
