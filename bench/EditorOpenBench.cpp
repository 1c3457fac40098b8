// Opening the editor as a host does: build it on a live processor and paint its first frame
// into an image at a pixel scale, as the window's first paint would. A musician opens and
// closes the editor all day and the host shows nothing until that frame is there.
// Goals in a Release build: under 150 ms at pixel scale 1, under 400 ms at 2; a second editor
// beside an open one under 50 ms; a full repaint with nothing changed under 8 ms.
#include "support/FakeEnvironment.h"
#include "ui/editor/TSREditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** The machine, the message manager and a live processor whose editor opens at 1400 x 900. */
struct EditorBench
{
    EditorBench() { processor->getUiState().setProperty ("scale", 1.0f, nullptr); }

    juce::ScopedJuceInitialiser_GUI gui;
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed{machine};
    std::unique_ptr<tsr::TSRProcessor> processor = std::make_unique<tsr::TSRProcessor>();

    /** The whole window painted at a pixel scale into a new image, as a peer paints it: the
        plug-in wrappers and the standalone window hold the editor inside a component of
        their own, so the editor is a child of what the peer paints. */
    static juce::Image paintFrame (juce::Component& editor, float pixelScale)
    {
        juce::Component window;
        window.setSize (editor.getWidth(), editor.getHeight());
        window.addAndMakeVisible (editor);
        juce::Image frame (juce::Image::ARGB, (int)std::ceil ((float)editor.getWidth() * pixelScale),
                           (int)std::ceil ((float)editor.getHeight() * pixelScale), true);
        juce::Graphics g (frame);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        window.paintEntireComponent (g, false);
        window.removeChildComponent (&editor);
        return frame;
    }

    std::unique_ptr<tsr::TSREditor> open (float pixelScale)
    {
        auto editor = std::make_unique<tsr::TSREditor> (*processor);
        benchmark::DoNotOptimize (paintFrame (*editor, pixelScale).getWidth());
        return editor;
    }
};

// The pixel scale is the argument in hundredths. No other editor is open, so whatever the
// editors share is built anew each time, as for the first editor of a session.
void BM_EditorOpen (benchmark::State& state)
{
    EditorBench bench;
    const float pixelScale = (float)state.range (0) / 100.0f;
    bench.open (pixelScale).reset(); // the typefaces and the like, loaded once per process
    for (auto _ : state)
    {
        auto editor = bench.open (pixelScale);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpen)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond)->UseRealTime();

// A second editor on the same processor while the first stays open: what the two share is there.
void BM_EditorOpenSecond (benchmark::State& state)
{
    EditorBench bench;
    auto first = bench.open (1.0f);
    for (auto _ : state)
    {
        auto editor = bench.open (1.0f);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpenSecond)->Unit (benchmark::kMillisecond)->UseRealTime();

// The whole window painted again with nothing changed, at pixel scale 1.
void BM_EditorRepaint (benchmark::State& state)
{
    EditorBench bench;
    auto editor = bench.open (1.0f);
    juce::Component window;
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (frame);
        window.paintEntireComponent (g, false);
    }
    window.removeChildComponent (editor.get());
}
BENCHMARK (BM_EditorRepaint)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
