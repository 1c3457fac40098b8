// One frame of the editor's real window while nobody touches it: the editor's tick runs on the
// fake machine, the areas it asks to repaint reach the window as they reach its peer, and just
// those areas are painted the way the peer paints them, into a back buffer laid out as the
// window's is: on Linux an ARGB image, each area cleared before it is painted (only the last copy
// of the face's picture reaches it); on Windows an RGB bitmap of four bytes a pixel, rows bottom
// up, into which the face's picture and, on the window's first paints, the pads and the grain are
// written. A tick comes every 33 ms, so a frame of 1 ms is 3 % of a core. Goals: an empty project
// at rest under 1 ms at scale 1; the idle show and 16 pads whose lights die away after a hit
// under 3 ms; scale 1.6 under twice scale 1. It needs a display (tests/ui/with-display.py): the
// window goes on the desktop so the editor counts as showing. The editor lies in the window as the
// standalone program's window holds it, below the title bar and inside the border, at (4, 30):
// at a display scale of 125 % or 175 % its origin falls between the display's pixels.
// Arguments: the case (0 at rest, 1 idle show, 2 sixteen pads), the editor's scale in hundredths,
// the window (0 Linux's, 1 Windows') and the display's scale in hundredths (its pixels per unit,
// as a Windows display set to 125 % has 1.25).
#include "support/FakeEnvironment.h"
#include "support/PixelLayouts.h"
#include "ui/editor/TSREditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** The window's stand-in for its peer: the areas asked of the window, gathered as the peer
    gathers them until it paints. */
class PeerRegion : public juce::CachedComponentImage
{
public:
    explicit PeerRegion (juce::Component& c) : window (c) {}

    juce::RectangleList<int> areas;

    void paint (juce::Graphics& g) override { window.paintEntireComponent (g, true); }
    bool invalidateAll() override
    {
        areas.add (window.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (window.getLocalBounds()));
        return true;
    }
    void releaseResources() override {}

private:
    juce::Component& window;
};

/** A tone that dies away over three seconds, so a pad's meter and light fall all the while. */
tsr::SampleAsset::Ptr decayingTone (const juce::String& name)
{
    constexpr int rate = 48000, frames = 3 * rate;
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i,
                         0.5f * std::exp (-4.0f * (float)i / frames) *
                             std::sin (2.0f * juce::MathConstants<float>::pi * 330.0f * (float)i / rate));
    return new tsr::SampleAsset (audio, rate, name, {});
}

struct EditorFrame
{
    enum Case
    {
        atRest,
        idleShow,
        sixteenPads
    };

    EditorFrame (Case c, float scale, bool windows, float display)
        : which (c), onWindows (windows), displayScale (display)
    {
        updates->checkStarted = true; // no update check reaches for the network
        processor->getUiState().setProperty ("scale", scale, nullptr);
        processor->prepareToPlay (rate, block);
        if (which == sixteenPads)
            for (int pad = 0; pad < 16; ++pad)
            {
                processor->padTable.setPadSample (pad, decayingTone ("tone " + juce::String (pad + 1)), 0, 0);
                const juce::ScopedLock lock (processor->padTable.getLock());
                processor->padTable.pad (pad).state = tsr::LoadState::loaded;
            }

        editor = std::make_unique<tsr::TSREditor> (*processor);
        window.setSize (editor->getWidth() + 2 * border, editor->getHeight() + titleBar + border);
        window.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (border, titleBar);
        // On the desktop, so the editor counts as showing and its panels follow the model; the
        // message loop never runs here, so the window's own peer never paints.
        window.addToDesktop (0);
        window.setVisible (true);
        window.setCachedComponentImage (peer = new PeerRegion (window));
        const auto pixels = (window.getLocalBounds().toFloat() * displayScale).getSmallestIntegerContainer();
        backBuffer = onWindows ? tsr::test::windowsWindowImage (pixels.getWidth(), pixels.getHeight())
                               : juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        // Opened, painted whole (the face keeps its picture from its second whole paint on) and
        // past the first ticks and their first looks.
        paint (window.getLocalBounds());
        paint (window.getLocalBounds());
        for (int i = 0; i < 12; ++i)
            tick();
        if (which == idleShow)
        {
            // Nothing touched for 31 s: the show runs, and its first frame (the whole grid) is
            // behind us, so every measured frame is one of the show's own.
            machine.advance (31000.0);
            tick();
            paint (peer->areas);
        }
        peer->areas.clear();
    }

    ~EditorFrame()
    {
        window.removeFromDesktop();
        window.removeChildComponent (editor.get());
    }

    /** Paints areas of the window (in its units) as its peer does: the whole pixels they touch. */
    void paint (const juce::RectangleList<int>& areas)
    {
        juce::RectangleList<int> pixels;
        for (const auto& area : areas)
            pixels.add ((area.toFloat() * displayScale).getSmallestIntegerContainer());
        if (!onWindows)
            for (const auto& area : pixels)
                backBuffer.clear (area);
        juce::Graphics g (backBuffer);
        g.reduceClipRegion (pixels);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        window.paintEntireComponent (g, true);
    }

    /** One frame's paint, apart from the opening's (a profiler can count this one alone). */
    [[gnu::noinline]] void paintFrame (const juce::RectangleList<int>& areas) { paint (areas); }

    /** What happens between two frames: the clock moves on 33 ms, the audio thread plays
        those 33 ms (a hit on all 16 pads every three seconds, as the last one dies away), the
        tick runs. */
    void tick()
    {
        machine.advance (tsr::TSREditor::timerPeriodMs);
        ++ticks;
        if (which == atRest)
            editor->noteActivity(); // at rest, not yet idle for the 30 s that start the show
        if (which == sixteenPads)
        {
            if (ticks % 90 == 0)
                for (int pad = 0; pad < 16; ++pad)
                    processor->padEdits.padNoteOn (pad, 0.8f, 0);
            for (int left = (int)(rate * tsr::TSREditor::timerPeriodMs / 1000); left > 0; left -= block)
            {
                juce::AudioBuffer<float> audio (2, std::min (left, block));
                audio.clear();
                juce::MidiBuffer midi;
                processor->processBlock (audio, midi);
            }
        }
        machine.tick();
    }

    static constexpr double rate = 48000.0;
    static constexpr int block = 512;
    static constexpr int border = 4, titleBar = 30;
    Case which;
    bool onWindows;
    float displayScale;
    int ticks = 0;
    juce::ScopedJuceInitialiser_GUI gui;
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    std::shared_ptr<tsr::UpdateManager> updates = tsr::UpdateManager::getInstance();
    std::unique_ptr<tsr::TSRProcessor> processor = std::make_unique<tsr::TSRProcessor>();
    std::unique_ptr<tsr::TSREditor> editor;
    juce::Component window;
    PeerRegion* peer = nullptr;
    juce::Image backBuffer;
};

void BM_EditorFrame (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("needs a display (tests/ui/with-display.py gives one)");
        return;
    }
    EditorFrame frame ((EditorFrame::Case)state.range (0), (float)state.range (1) / 100.0f,
                       state.range (2) != 0, (float)state.range (3) / 100.0f);
    double pixels = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        frame.tick();
        state.ResumeTiming();
        // The tick's own work is BM_EditorIdleTick's; here only the paint it asked for.
        const auto areas = frame.peer->areas;
        frame.peer->areas.clear();
        frame.paintFrame (areas);
        for (const auto& area : areas)
            pixels += area.getWidth() * (double)area.getHeight() * frame.displayScale * frame.displayScale;
    }
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_EditorFrame)
    ->ArgNames ({"case", "scale", "windows", "display"})
    ->ArgsProduct ({{0, 1, 2}, {100, 160}, {0, 1}, {100}})
    // Windows displays commonly set to 125 % and 175 %, beside 150 %.
    ->ArgsProduct ({{0, 1, 2}, {100}, {0, 1}, {125, 150, 175}})
    ->Unit (benchmark::kMicrosecond)
    // Three seconds of frames, a whole cycle of the hits: the same frames on every machine, so
    // two builds compare frame for frame (and a count of instructions repeats exactly).
    ->Iterations (90);
} // namespace
