#pragma once

#include "engine/model/PadParamTable.h"

#include <array>
#include <cmath>
#include <string_view>

namespace tsr::dsp
{

/** What the chain hands unchanged to every module of one block. */
struct FxTransport
{
    double sampleRate = 44100.0;
    double bpm = 120.0;
    float filterOffset = 0.0f; // octaves added to the filter module's cutoff
};

/** One chain's side of a paired call: its frames, its parameter row and its transport. */
struct FxPairSide
{
    float* left = nullptr;
    float* right = nullptr;
    const float* padParams = nullptr;
    const FxTransport* transport = nullptr;
};

/** One effect of a chain. A module holds no reference to its chain, engine or pad: the
    parameter row and the transport arrive with every process call.

    Threads: process, reset and getGainReduction run on the thread rendering the chain and
    never allocate, lock or fail; prepare runs while that thread is not rendering the chain
    and is the only place that sizes buffers. */
class FxModule
{
public:
    virtual ~FxModule() = default;

    /** Rate-dependent coefficients and buffers for blocks of up to maxBlock frames (at least
        4096 are always provided for). Ends with reset(). */
    virtual void prepare (double sampleRate, int maxBlock) = 0;

    /** Clears all signal state; coefficients stay. The next process snaps its smoothers. */
    virtual void reset() = 0;

    /** n frames of the stereo pair in place; padParams is the pad's row of numPadParams values. */
    virtual void process (float* left, float* right, int n, const float* padParams,
                          const FxTransport* transport) = 0;

    /** Runs this module over side a and partner, the module of the same slot in another
        chain (so of the same class), over side b, n frames each, at once. Each module's output
        and state end exactly as its own process call would leave them, to the bit: a module
        whose loops leave vector lanes idle for one chain fills them with the other's. Returns
        false, having changed nothing, where the two cannot run together (different models,
        say); the caller then runs process on each. */
    virtual bool processPair (FxModule& partner, const FxPairSide& a, const FxPairSide& b, int n)
    {
        (void)partner, (void)a, (void)b, (void)n;
        return false;
    }

    /** Gain reduction for the meter; only a dynamics module has any. */
    virtual float getGainReduction() { return 0.0f; }
};

/** The chain's slots in processing order. */
enum class FxSlot : int
{
    filter = 0,
    eq,
    comp,
    drive,
    color,
    exciter,
    lofi,
    chorus,
    delay,
    reverb
};

constexpr int numFxSlots = 10;

using tsr::padParamRow;

/** The on/off parameter of each slot; a slot runs when its value is at least 0.5. */
constexpr std::array<int, numFxSlots> fxSlotEnableRow{
    padParamRow ("flt_on"), padParamRow ("eq_on"),  padParamRow ("cmp_on"), padParamRow ("drv_on"),
    padParamRow ("col_on"), padParamRow ("exc_on"), padParamRow ("lof_on"), padParamRow ("cho_on"),
    padParamRow ("dly_on"), padParamRow ("rev_on")};

constexpr int fxEnableRow (FxSlot slot)
{
    return fxSlotEnableRow[(size_t)slot];
}

/** On/off parameters are on at 0.5 and above. */
inline bool paramIsOn (float value) noexcept
{
    return value >= 0.5f;
}

/** A choice parameter rounded half away from zero and clamped to 0..lastChoice. */
inline int paramChoice (float value, int lastChoice) noexcept
{
    const float rounded = std::round (value);
    if (!(rounded >= 0.0f))
        return 0;
    return rounded > (float)lastChoice ? lastChoice : (int)rounded;
}

/** Module buffers are sized for at least this many frames whatever the host's block. */
constexpr int minPreparedBlock = 4096;

} // namespace tsr::dsp
