#include "FxChain.h"

#include "ChorusModule.h"
#include "ColorModule.h"
#include "CompModule.h"
#include "DelayModule.h"
#include "DriveModule.h"
#include "EqModule.h"
#include "ExciterModule.h"
#include "FilterModule.h"
#include "FxParamRead.h"
#include "LofiModule.h"
#include "ReverbModule.h"

#include "engine/model/ChainOrder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tsr::dsp
{
namespace
{
constexpr int rowDelayOn = fxEnableRow (FxSlot::delay);
constexpr int rowDelayModel = padParamRow ("dly_model");
constexpr int rowDelaySync = padParamRow ("dly_sync");
constexpr int rowDelayTime = padParamRow ("dly_time");
constexpr int rowDelayDivision = padParamRow ("dly_div");
constexpr int rowReverbOn = fxEnableRow (FxSlot::reverb);
constexpr int rowPreDelay = padParamRow ("rev_pre");

// A ramp this close to its end counts as arrived: the slot runs in place, or is skipped.
constexpr float rampFull = 0.9999f;
constexpr float rampSilent = 0.0001f;
} // namespace

FxChain::FxChain (int id)
    : modules{std::make_unique<FilterModule>(),   std::make_unique<EqModule>(),
              std::make_unique<CompModule>(),     std::make_unique<DriveModule>(),
              std::make_unique<ColorModule> (id), std::make_unique<ExciterModule>(),
              std::make_unique<LofiModule>(),     std::make_unique<ChorusModule>(),
              std::make_unique<DelayModule>(),    std::make_unique<ReverbModule>()}
{
}

FxChain::~FxChain() = default;

void FxChain::prepare (double sampleRate, int maxBlock)
{
    const auto length = (size_t)std::max (minPreparedBlock, maxBlock);
    for (auto* buffer : {&left, &right, &dryLeft, &dryRight})
        buffer->resize (length, 0.0f);

    for (auto& m : modules)
        m->prepare (sampleRate, (int)length);

    // A 2 ms time constant: a switch is inaudible as a click, yet done within ~20 ms.
    const auto coef = (float)std::exp (-1.0 / (0.002 * sampleRate));
    for (auto& ramp : ramps)
        ramp = {0.0f, coef};

    ran.fill (false);
    active = false;
    silentFrames = 0;
}

void FxChain::reset() noexcept
{
    for (auto& m : modules)
        m->reset();
    for (auto& ramp : ramps)
        ramp.value = 0.0f;
    ran.fill (false);
}

void FxChain::clearBuffers (int n) noexcept
{
    const auto frames = (size_t)std::clamp (n, 0, bufferLength());
    std::fill_n (left.begin(), frames, 0.0f);
    std::fill_n (right.begin(), frames, 0.0f);
}

void FxChain::snapRamps (const float* padParams) noexcept
{
    for (size_t s = 0; s < (size_t)numFxSlots; ++s)
        ramps[s].value = paramIsOn (padParams[fxSlotEnableRow[s]]) ? 1.0f : 0.0f;
}

bool FxChain::isActive (const float* padParams) const noexcept
{
    for (size_t s = 0; s < (size_t)numFxSlots; ++s)
        if (paramIsOn (padParams[fxSlotEnableRow[s]]) || ramps[s].value > rampSilent)
            return true;
    return false;
}

double FxChain::longestDelay (const float* padParams, double bpm) noexcept
{
    double t = 0.0;
    if (paramIsOn (padParams[rowDelayOn]))
    {
        if (paramIsOn (padParams[rowDelaySync]))
        {
            // Written so that a tempo that is not a number reads as the slowest one.
            const double tempo = bpm > 20.0 ? bpm : 20.0;
            t = DelayModule::divisionBeats[(size_t)paramChoice (padParams[rowDelayDivision], 11)] * 60.0 /
                tempo;
        }
        else
        {
            t = readParamInRange (padParams, rowDelayTime) / 1000.0;
        }

        if (std::round (padParams[rowDelayModel]) == (float)DelayModule::warm)
            t = std::min (t, 1.2);
        t = std::max (std::min (t, 2.5), 0.0);
    }
    if (paramIsOn (padParams[rowReverbOn]))
        t = std::max (t, readParamInRange (padParams, rowPreDelay) / 1000.0);
    return t;
}

void FxChain::process (float* audioLeft, float* audioRight, int n, const float* padParams,
                       std::uint64_t chainOrder, const FxTransport* transport) noexcept
{
    // Every filter, envelope and feedback loop of the modules decays towards zero; with
    // subnormal numbers on, the last stretch of each tail would run on the processor's slow
    // path. The chain switches flush-to-zero and denormals-are-zero on itself, whoever calls
    // it, so a tail ends in exact zeros at full speed; the caller's mode is put back after.
    const juce::ScopedNoDenormals noDenormals;
    const auto order = unpackChainOrder (chainOrder).slots;

    // The dry copies hold one prepared block, so a longer request runs in such blocks
    // rather than overrunning them (and the modules, prepared for the same length).
    const int chunk = bufferLength();
    if (chunk == 0)
        return;
    for (int start = 0; start < n; start += chunk)
        processChunk (order, audioLeft + start, audioRight + start, std::min (chunk, n - start), padParams,
                      transport);
}

FxChain::SlotRun FxChain::nextRun (size_t s, const float* padParams) noexcept
{
    auto& ramp = ramps[s];
    // A row value that is not a number leaves the slot on: the module clamps its own
    // parameters, and nothing cuts out.
    if (!(padParams[fxSlotEnableRow[s]] < 0.5f))
    {
        ran[s] = true;
        if (ramp.value > rampFull)
        {
            ramp.value = 1.0f;
            return SlotRun::inPlace;
        }
        return SlotRun::fadeIn;
    }
    if (ramp.value < rampSilent)
    {
        if (ran[s])
        {
            modules[s]->reset();
            ran[s] = false;
        }
        ramp.value = 0.0f;
        return SlotRun::idle;
    }
    ran[s] = true;
    return SlotRun::fadeOut;
}

void FxChain::runSlot (SlotRun run, int slot, const FxPairSide& side, int n) noexcept
{
    if (run == SlotRun::inPlace)
        modules[(size_t)slot]->process (side.left, side.right, n, side.padParams, side.transport);
    else if (run != SlotRun::idle)
        crossfade (slot, run == SlotRun::fadeIn ? 1.0f : 0.0f, side.left, side.right, n, side.padParams,
                   side.transport);
}

void FxChain::processChunk (const std::array<int, numFxSlots>& order, float* audioLeft, float* audioRight,
                            int n, const float* padParams, const FxTransport* transport) noexcept
{
    const FxPairSide side{audioLeft, audioRight, padParams, transport};
    for (const int slot : order)
        runSlot (nextRun ((size_t)slot, padParams), slot, side, n);
}

void FxChain::processPair (FxChain& other, const FxPairSide& a, std::uint64_t orderA, const FxPairSide& b,
                           std::uint64_t orderB, int n) noexcept
{
    const auto order = unpackChainOrder (orderA).slots;
    const int chunk = bufferLength();
    if (order != unpackChainOrder (orderB).slots || chunk != other.bufferLength() || &other == this)
    {
        process (a.left, a.right, n, a.padParams, orderA, a.transport);
        other.process (b.left, b.right, n, b.padParams, orderB, b.transport);
        return;
    }
    if (chunk == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    for (int start = 0; start < n; start += chunk)
    {
        const int count = std::min (chunk, n - start);
        const FxPairSide sideA{a.left + start, a.right + start, a.padParams, a.transport};
        const FxPairSide sideB{b.left + start, b.right + start, b.padParams, b.transport};
        for (const int slot : order)
        {
            const auto s = (size_t)slot;
            const SlotRun runA = nextRun (s, a.padParams), runB = other.nextRun (s, b.padParams);
            // Two slots running in place may share their loops; anything else runs apart.
            if (runA == SlotRun::inPlace && runB == SlotRun::inPlace
                && modules[s]->processPair (*other.modules[s], sideA, sideB, count))
                continue;
            runSlot (runA, slot, sideA, count);
            other.runSlot (runB, slot, sideB, count);
        }
    }
}

void FxChain::crossfade (int slot, float target, float* audioLeft, float* audioRight, int n,
                         const float* padParams, const FxTransport* transport) noexcept
{
    std::copy_n (audioLeft, n, dryLeft.begin());
    std::copy_n (audioRight, n, dryRight.begin());
    modules[(size_t)slot]->process (audioLeft, audioRight, n, padParams, transport);

    // The ramp steps before it is applied, once per frame, so both channels share each value.
    auto& ramp = ramps[(size_t)slot];
    float value = ramp.value;
    for (int i = 0; i < n; ++i)
    {
        value = target + (value - target) * ramp.coef;
        const float dl = dryLeft[(size_t)i], dr = dryRight[(size_t)i];
        audioLeft[i] = dl + (audioLeft[i] - dl) * value;
        audioRight[i] = dr + (audioRight[i] - dr) * value;
    }
    ramp.value = value;
}

} // namespace tsr::dsp
