#include "engine/midi/MidiMapping.h"

#include <benchmark/benchmark.h>

// The audio thread's cost of one incoming message: a scan of the 128 binding words, with the
// table empty or full (every slot a control change on another controller, so one matches).

namespace
{
class CountingSink : public tsr::MidiMapping::Sink
{
public:
    void setPadParam (int, int, float, bool, float) override { ++calls; }
    void setHostParam (int, float, bool, float) override { ++calls; }
    void triggerAction (int, int, bool) override { ++calls; }

    int calls = 0;
};

void fillTable (tsr::MidiMapping& mapping)
{
    using M = tsr::MidiMapping;
    for (int i = 0; i < M::numBindingSlots; ++i)
        mapping.addBinding ({M::Source::controlChange,
                             -1,
                             i,
                             M::Mode::absolute,
                             {M::TargetKind::padParam, i % 116, i / 116}});
}

void dispatch (benchmark::State& state, bool full, const juce::MidiMessage& message)
{
    tsr::MidiMapping mapping;
    if (full)
        fillTable (mapping);
    CountingSink sink;

    for (auto _ : state)
        benchmark::DoNotOptimize (mapping.handleMidi (message, sink));

    state.SetItemsProcessed (state.iterations());
}

void BM_MidiDispatchControlEmpty (benchmark::State& state)
{
    dispatch (state, false, juce::MidiMessage::controllerEvent (1, 74, 100));
}
void BM_MidiDispatchControlFull (benchmark::State& state)
{
    dispatch (state, true, juce::MidiMessage::controllerEvent (1, 74, 100));
}
void BM_MidiDispatchNoteFull (benchmark::State& state)
{
    dispatch (state, true, juce::MidiMessage::noteOn (1, 60, (juce::uint8)100));
}
} // namespace

BENCHMARK (BM_MidiDispatchControlEmpty);
BENCHMARK (BM_MidiDispatchControlFull);
BENCHMARK (BM_MidiDispatchNoteFull);
