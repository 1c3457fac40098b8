// The editor's whole periodic tick with nothing changing: an idle editor on a live processor,
// its clocks and tick driven by the fake machine of the tests. The tick runs every 33 ms, so
// the figure to watch is how small a part of that it takes.
#include "support/FakeEnvironment.h"
#include "ui/editor/TSREditor.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_EditorIdleTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    tsr::test::FakeEnvironment machine;
    tsr::ui::EditorEnvironment::ScopedEnvironment installed (machine);
    auto processor = std::make_unique<tsr::TSRProcessor>();
    auto editor = std::make_unique<tsr::TSREditor> (*processor);
    machine.tick (10); // past the first sixth tick and every first look

    for (auto _ : state)
        machine.tick();

    editor.reset();
    processor.reset();
}
BENCHMARK (BM_EditorIdleTick)->Unit (benchmark::kMicrosecond);
} // namespace
