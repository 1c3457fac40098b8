#include "BenchBlock.h"
#include "engine/SamplerEngine.h"
#include "engine/model/PadParamRules.h"
#include "engine/model/SampleBankTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// The engine's headline figure: what share of one core a whole scene takes, block by block.
//
//   dense  64 sounding CLEAN voices on 16 pads at pitch ratios from 0.5 to 3, every pad's
//          sample in a pool slot of its own, all ten modules on in each slot's chain and in
//          each pad's chain, the sequencer playing a full bar (every sixteenth starts four
//          pads, every pad four times a bar), 48 kHz
//   light  the same voices and pattern; filter, EQ, compressor and reverb on in the pad
//          chains only
//   mixed  the dense scene with every chain on models and modes of its own: filter type and
//          drive mode, compressor, drive, chorus, delay and reverb models, the lo-fi's law and
//          anti-alias filter, the colour's converter on and off. Neighbouring chains (the ones
//          the engine would run two at a time) differ in every one of them, which is what a
//          project whose pads were dressed one by one costs; only the modules without a model
//          (EQ, exciter) can still share a loop
//
// The samples loop and every note of the pattern lasts a bar, so each pad always holds four
// voices: 64 sounding, the cap, with the released and stolen ones fading beside them.
//
// Counters: "core" is the median block's time over the block's duration, "core_p99" the same
// for the 99th-percentile block, both on the wall clock as the audio thread's deadline sees
// them; "cpu_core" and "cpu_core_p99" take the process's processor time instead, which a
// machine busy with other work does not inflate. "voices" is the fewest sounding voices seen
// after a block. TSR_SCENE_BLOCKS=N runs exactly N blocks per size; for callgrind, only
// timedBlock is worth counting (scripts/callgrind-scenes.sh). TSR_PAIR_CHAINS=0 runs every
// chain alone instead of two at a time, for comparison.
namespace
{
constexpr int voicesPerPad = 4;
constexpr double warmUpSeconds = 2.0;

constexpr std::array<const char*, 10> everyModule{"flt_on", "eq_on",  "cmp_on", "drv_on", "col_on",
                                                  "exc_on", "lof_on", "cho_on", "dly_on", "rev_on"};
constexpr std::array<const char*, 4> lightModules{"flt_on", "eq_on", "cmp_on", "rev_on"};

enum class Scene
{
    dense,
    light,
    mixed
};

/** A choice parameter's value for chain number c: c modulo the number of choices, so chains
    c and c + 1 never agree. */
struct ChoiceSpread
{
    const char* id;
    int choices;
};

constexpr std::array<ChoiceSpread, 9> mixedChoices{{{"flt_type", 5},
                                                    {"flt_dmode", 3},
                                                    {"cmp_model", 5},
                                                    {"drv_model", 5},
                                                    {"lof_law", 2},
                                                    {"lof_aa", 2},
                                                    {"cho_mode", 6},
                                                    {"dly_model", 5},
                                                    {"rev_model", 5}}};

/** One second of a chord of two sines with a little of their octave, different on every pad. */
tsr::SampleAsset::Ptr loopSample (int pad)
{
    juce::AudioBuffer<float> audio (2, (int)rate);
    const double root = 110.0 * std::pow (2.0, (pad % 7) / 12.0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double t = i / rate;
            const double x = std::sin (2.0 * std::numbers::pi * root * t) +
                             0.6 * std::sin (2.0 * std::numbers::pi * root * 1.5 * t + c) +
                             0.2 * std::sin (2.0 * std::numbers::pi * root * 2.0 * t);
            audio.setSample (c, i, (float)(0.15 * x));
        }
    return new tsr::SampleAsset (audio, rate, "scene " + juce::String (pad), {});
}

class SceneRig
{
public:
    SceneRig (Scene scene, int blockSize) : frames (blockSize)
    {
        engine = std::make_unique<tsr::SamplerEngine> (pads, sequencer, mapping);
        engine->prepare (rate, frames);
        if (const char* pair = std::getenv ("TSR_PAIR_CHAINS"); pair != nullptr && std::string_view (pair) == "0")
            engine->pairChainsForTesting (false);

        for (int p = 0; p < numPads; ++p)
        {
            auto sample = loopSample (p);
            banks.setSlot (p, {sample, {}, "scene", false, tsr::LoadState::loaded, {}});
            pads.setPadSample (p, sample, 0, 0);
            set (p, "loopmode", 1.0f);
            set (p, "playmode", 0.0f);
            set (p, "voicemode", 2.0f);
            set (p, "engine", 0.0f);

            // Ratios 0.5 … 3 spread evenly in pitch over the pads.
            const double semitones = 12.0 * std::log2 (0.5 * std::pow (6.0, p / (numPads - 1.0)));
            const double whole = std::round (semitones);
            set (p, "tune", (float)whole);
            set (p, "fine", (float)((semitones - whole) * 100.0));

            for (const auto* module : scene == Scene::dense ? std::span<const char* const> (everyModule)
                                                            : std::span<const char* const> (lightModules))
                set (p, module, 1.0f);
            if (scene != Scene::light)
                for (const auto* module : everyModule)
                    set (tsr::PadTable::firstSlotRow + p, module, 1.0f);
            if (scene == Scene::mixed)
            {
                // The slot chains are numbered after the pad chains, so a pad's two chains
                // differ too.
                mixModels (p, p);
                mixModels (tsr::PadTable::firstSlotRow + p, p + numPads + 1);
            }
            engine->ensurePadChains (p);
        }

        auto& pattern = sequencer.getPattern (0);
        const int step = tsr::ticksPerBeat / 4;
        for (int s = 0; s < 16; ++s)
            for (int p = s % 4; p < numPads; p += 4)
                pattern.addEvent (p, {s * step, 16 * step, 100, false});

        for (int p = 0; p < numPads; ++p)
            for (int v = 0; v < voicesPerPad; ++v)
            {
                tsr::EngineCommand c;
                c.pad = p;
                c.velocity = 0.5f + 0.1f * (float)v;
                engine->pushCommand (c);
            }
        tsr::EngineCommand play;
        play.kind = tsr::EngineCommand::playFromStart;
        engine->pushCommand (play);

        left.resize ((size_t)frames);
        right.resize ((size_t)frames);
        out.ensureSize (8192);
        for (int b = 0; b < (int)(warmUpSeconds * rate / frames); ++b)
        {
            clear();
            block();
        }
    }

    void clear()
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        out.clear();
    }

    void block() { engine->process (left.data(), right.data(), 0, frames, out, transport); }

    /** The measured blocks, apart from the warm-up's, so an instruction counter can count
        them alone. */
    [[gnu::noinline]] void timedBlock() { block(); }

    int sounding() const { return engine->activeVoices.load(); }

    std::vector<float> left, right;

private:
    void set (int row, const char* id, float value) { pads.setParam (row, tsr::paramIndexForId (id), value); }

    /** Chain number c's models and modes; the converter (bits below 24) is on for odd c. */
    void mixModels (int row, int c)
    {
        for (const auto& choice : mixedChoices)
            set (row, choice.id, (float)(c % choice.choices));
        set (row, "col_bits", c % 2 == 1 ? 12.0f : 24.0f);
    }

    const int frames;
    tsr::PadTable pads;
    tsr::SequencerModel sequencer;
    tsr::MidiMapping mapping;
    std::unique_ptr<tsr::SamplerEngine> engine;
    tsr::SampleBankTable banks;
    juce::MidiBuffer out;
    const tsr::HostTransport transport; // no host: the sequencer runs on the engine's own transport
};

/** The median and the 99th percentile of the block times over the block's duration. */
std::pair<double, double> shareOfCore (std::vector<double>& seconds, double blockSeconds)
{
    std::sort (seconds.begin(), seconds.end());
    const auto at = [&] (double q)
    { return seconds[(size_t)std::min ((double)seconds.size() - 1.0, q * (double)seconds.size())]; };
    return {at (0.5) / blockSeconds, at (0.99) / blockSeconds};
}

void runScene (benchmark::State& state, Scene scene)
{
    const int frames = (int)state.range (0);
    SceneRig rig (scene, frames);
    std::vector<double> wall, cpu;
    wall.reserve (1 << 20);
    cpu.reserve (1 << 20);
    int fewestSounding = 1 << 30;

    for (auto _ : state)
    {
        rig.clear();
        const auto cpuStart = std::clock();
        const auto start = std::chrono::steady_clock::now();
        rig.timedBlock();
        const auto end = std::chrono::steady_clock::now();
        const auto cpuEnd = std::clock();
        const double taken = std::chrono::duration<double> (end - start).count();
        state.SetIterationTime (taken);
        if (wall.size() < wall.capacity())
        {
            wall.push_back (taken);
            cpu.push_back ((double)(cpuEnd - cpuStart) / CLOCKS_PER_SEC);
        }
        fewestSounding = std::min (fewestSounding, rig.sounding());
        benchmark::DoNotOptimize (rig.left.data());
    }

    if (wall.empty())
        return;
    const double blockSeconds = frames / rate;
    const auto [core, coreP99] = shareOfCore (wall, blockSeconds);
    const auto [cpuCore, cpuCoreP99] = shareOfCore (cpu, blockSeconds);
    state.counters["core"] = core;
    state.counters["core_p99"] = coreP99;
    state.counters["cpu_core"] = cpuCore;
    state.counters["cpu_core_p99"] = cpuCoreP99;
    state.counters["voices"] = fewestSounding;
}

void BM_DenseScene (benchmark::State& state)
{
    runScene (state, Scene::dense);
}

void BM_LightScene (benchmark::State& state)
{
    runScene (state, Scene::light);
}

void BM_MixedScene (benchmark::State& state)
{
    runScene (state, Scene::mixed);
}

const bool scenesRegistered = []
{
    const char* fixed = std::getenv ("TSR_SCENE_BLOCKS");
    for (auto* scene : {benchmark::RegisterBenchmark ("BM_DenseScene", BM_DenseScene),
                        benchmark::RegisterBenchmark ("BM_LightScene", BM_LightScene),
                        benchmark::RegisterBenchmark ("BM_MixedScene", BM_MixedScene)})
    {
        scene->Arg (64)->Arg (256)->Arg (1024)->UseManualTime()->Unit (benchmark::kMicrosecond);
        if (fixed != nullptr && std::atoi (fixed) > 0)
            scene->Iterations (std::atoi (fixed));
    }
    return true;
}();
} // namespace
