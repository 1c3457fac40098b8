#pragma once

#include "FxModule.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tsr::dsp
{

/** One pad's, sample-pool slot's or the audition bus's ten effect modules, run over a stereo
    block in the order of a packed ChainOrder word. The chain also owns the stereo buffer that
    the engine sums a pad's voices into, so the voices pass through their effects together.

    Switching a slot on or off never clicks: each slot crossfades between its dry input and
    its output along a 2 ms one-pole ramp that carries over from block to block. A slot that
    is switched off keeps running until its ramp has died, so its tail fades to dry, and is
    reset once afterwards; switched on again it starts from a clean state.

    Threads: the constructor and destructor run on the message thread; everything else runs
    on the thread rendering the chain (prepare only while it is not rendering it). Nothing
    here locks, and process, reset and the ramp calls never allocate. */
class FxChain
{
public:
    /** The id seeds the colour module's analog spread: a pad index (0 … 415), pad + 416 for
        the sample-slot chain serving that pad, or 544 for the audition bus. */
    explicit FxChain (int id);
    ~FxChain();

    FxChain (const FxChain&) = delete;
    FxChain& operator= (const FxChain&) = delete;

    /** Sizes the buffers for max(4096, maxBlock) frames, prepares every module and zeroes
        the ramps; clears active and silentFrames. */
    void prepare (double sampleRate, int maxBlock);

    /** Every module reset, every ramp at 0, no slot counted as having run. The engine's
        bookkeeping fields and the buffers are left alone. */
    void reset() noexcept;

    /** Zeroes the first n frames of the chain's own buffer. */
    void clearBuffers (int n) noexcept;

    /** Puts each slot's ramp straight at its enable state, so a note on an idle pad hears
        its effects at once rather than fading them in. */
    void snapRamps (const float* padParams) noexcept;

    /** Whether any slot is on or still fading out. */
    bool isActive (const float* padParams) const noexcept;

    /** Seconds for which a delay or reverb pre-delay of this row can still be pending after
        the input has gone silent; the engine keeps a silent chain running that long. The
        reverb's decay does not count: its tail keeps the chain audible by itself. */
    static double longestDelay (const float* padParams, double bpm) noexcept;

    /** Runs the chain in place over n frames (normally the chain's own buffer; a sample-slot
        chain runs over its pad chain's). An invalid order word runs the slots in order. */
    void process (float* audioLeft, float* audioRight, int n, const float* padParams,
                  std::uint64_t chainOrder, const FxTransport* transport) noexcept;

    /** Runs this chain over side a and other over side b, n frames each, as process would run
        each: the same output and state to the bit. Slot by slot, where both chains run a
        slot in place, its two modules may run together in one loop (FxModule::processPair),
        which costs little more than one where a module leaves vector lanes idle. Chains with
        different orders run one after the other. */
    void processPair (FxChain& other, const FxPairSide& a, std::uint64_t orderA, const FxPairSide& b,
                      std::uint64_t orderB, int n) noexcept;

    FxModule& module (FxSlot slot) noexcept { return *modules[(size_t)slot]; }

    /** Whether the slot has processed audio since its last reset (the compressor's meter is
        only meaningful then). */
    bool hasRun (FxSlot slot) const noexcept { return ran[(size_t)slot]; }

    float* leftBuffer() noexcept { return left.data(); }
    float* rightBuffer() noexcept { return right.data(); }
    int bufferLength() const noexcept { return (int)left.size(); }

    /** Set by the engine while the chain is in its active list. */
    bool active = false;
    /** Frames the chain's output has stayed silent, counted by the engine. */
    std::int32_t silentFrames = 0;
    /** Octaves added to the filter's cutoff for the pad's current note. */
    float filterOffset = 0.0f;

private:
    struct Ramp
    {
        float value = 0.0f;
        float coef = 0.0f;
    };

    enum class SlotRun
    {
        idle,
        inPlace,
        fadeIn,
        fadeOut
    };
    /** What a slot does this chunk, with its ramp, ran flag and resets brought up to date. */
    SlotRun nextRun (size_t slot, const float* padParams) noexcept;
    void runSlot (SlotRun run, int slot, const FxPairSide& side, int n) noexcept;

    void processChunk (const std::array<int, numFxSlots>& order, float* audioLeft, float* audioRight, int n,
                       const float* padParams, const FxTransport* transport) noexcept;
    void crossfade (int slot, float target, float* audioLeft, float* audioRight, int n,
                    const float* padParams, const FxTransport* transport) noexcept;

    std::array<std::unique_ptr<FxModule>, numFxSlots> modules;
    std::array<Ramp, numFxSlots> ramps{};
    std::array<bool, numFxSlots> ran{};
    std::vector<float> left, right, dryLeft, dryRight;
};

} // namespace tsr::dsp
