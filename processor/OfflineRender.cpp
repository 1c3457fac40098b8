/*
 * Plays one hit of a pad through a private voice and private effect chains and collects the output
 * in blocks of 512 frames. The voice writes into the pad chain's own buffers, the slot chain and
 * then the pad chain work on them in place, and the block is appended to two growing vectors. The
 * loop ends when the voice has stopped and the effects have stayed quiet long enough, or at the
 * request's time limit. Trimming, gain and fade-out then follow in that order, since each works on
 * what the one before left.
 */
#include "OfflineRender.h"

#include "engine/dsp/FxChain.h"
#include "engine/model/PadTable.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tsr
{
namespace
{
// The loop renders whole blocks only, so a render may pass maxFrames by up to 511 frames.
constexpr int blockFrames = 512;
constexpr int velToFilterRow = dsp::padParamRow ("veltofilter");
// About -90 dB full scale: a block below this counts as quiet. The trim uses half of it (about -96
// dB), so it can still keep frames from a block that counted as quiet. The peak limit of 0.966 is
// about -0.3 dB.
constexpr float quietBlockPeak = 0.000032f;
constexpr float audibleLevel = 0.000016f;
constexpr float loudestPeak = 0.966f;

// Takes the result by value so the caller can move it in; the sample rate survives, the audio does
// not.
RenderResult failed (RenderResult result, const char* error)
{
    result.buffer.setSize (0, 0);
    result.error = error;
    return result;
}
} // namespace

RenderResult renderPad (const RenderRequest& request, std::atomic<float>* progress, std::atomic<bool>* cancel)
{
    RenderResult result;
    result.sampleRate = request.sampleRate;
    if (request.asset == nullptr)
        return failed (std::move (result), "The pad has no sample.");

    const juce::ScopedNoDenormals noDenormals;
    const double rate = request.sampleRate;
    const float* padParams = request.padParams.data();
    const float* slotParams = request.slotParams.data();
    // withEffects off drops the slot's chain as well as the pad's, which leaves the bare voice.
    const bool useSlot = request.slot >= 0 && request.withEffects;

    Voice voice;
    voice.prepare (rate);
    dsp::FxChain padChain (PadTable::clampPad (request.pad));
    // The chain is built even when no slot is used, so a slot of -1 is raised to 0 to name a valid
    // row.
    dsp::FxChain slotChain (PadTable::firstSlotRow + std::max (request.slot, 0));
    padChain.prepare (rate, blockFrames);
    padChain.snapRamps (padParams);
    if (useSlot)
    {
        slotChain.prepare (rate, blockFrames);
        slotChain.snapRamps (slotParams);
    }

    // Only the bank of this pad gets a tune; the others stay 0. The clock keeps a pointer to this
    // array, so the array has to live as long as the clock.
    std::array<float, PadTable::maxBanks> bankTunes{};
    bankTunes[(size_t)(PadTable::clampPad (request.pad) / PadTable::padsPerBank)] = request.bankTune;
    const VoiceClock clock{rate, request.bpm, bankTunes.data()};
    // The last value grows as the hit gets softer: velocity 0.5 with a parameter of 1 gives 0.5 *
    // -5 = -2.5, and full velocity gives 0. The slot's transport has no such part.
    const dsp::FxTransport padTransport{rate, request.bpm,
                                        (1.0f - request.velocity) * (padParams[velToFilterRow] * -5.0f)};
    const dsp::FxTransport slotTransport{rate, request.bpm, 0.0f};

    VoiceTrigger trigger;
    trigger.asset = request.asset.get();
    trigger.pad = request.pad;
    trigger.noteId = 60;
    trigger.velocity = request.velocity;
    trigger.regionStart = request.regionStart;
    trigger.regionEnd = request.regionEnd;
    trigger.loopStart = request.loopStart;
    trigger.loopEnd = request.loopEnd;
    trigger.randomSeed = 24301;
    voice.start (trigger, padParams, clock);
    if (voice.state == 0)
        return failed (std::move (result), "Nothing to render (empty region).");

    // The body lasts as long as the voice takes to play the region once, at the speed the
    // voice itself works out: pitch, bank tune, STRETCH speed and tempo sync included (a
    // synced pad would otherwise be released early or late).
    const double m = request.asset->sampleRate / rate;
    // Source frames per output frame. The floor of 0.05 * m keeps the division below finite and
    // the body at no more than 20 times its natural length. With equal rates, a region of 48000
    // frames lasts 24000 frames at speed 2.
    const double speed = std::max (voice.computeRates (padParams, clock, 1.0).speed, 0.05 * m);
    const auto bodyFrames = (juce::int64)((request.regionEnd - request.regionStart) / speed);
    const auto maxFrames = (juce::int64)(request.maxSeconds * rate);

    double tailSeconds = dsp::FxChain::longestDelay (padParams, request.bpm);
    if (useSlot)
        tailSeconds = std::max (tailSeconds, dsp::FxChain::longestDelay (slotParams, request.bpm));
    // The quiet stretch that ends the render must outlast the longest delay, or the gap before an
    // echo would be taken for the end. A delay of 0.5 s at 48000 Hz gives 0.8 s, 38400 frames or
    // 75 quiet blocks in a row.
    const auto tailFrames = (juce::int64)((tailSeconds + 0.3) * rate);

    std::vector<float> left, right;
    // Only a guess at the size, to spare reallocations: the body plus 4 s, within the limit. The
    // lower bound of 0 keeps a negative count from wrapping in size_t.
    const auto expected = (size_t)std::max<juce::int64> (0, std::min (bodyFrames + (juce::int64)(4.0 * rate), maxFrames));
    left.reserve (expected);
    right.reserve (expected);

    float* bufferLeft = padChain.leftBuffer();
    float* bufferRight = padChain.rightBuffer();
    juce::int64 rendered = 0, quietFrames = 0;
    bool released = false;
    while (rendered < maxFrames)
    {
        if (cancel != nullptr && cancel->load())
            return failed (std::move (result), "Cancelled.");

        // The buffers still hold the last block's processed output, so they are emptied before the
        // voice renders.
        padChain.clearBuffers (blockFrames);
        // The release falls on a block boundary: a body of 1000 frames is released at frame 1024.
        // The flag keeps it to one noteOff.
        if (! released && rendered >= bodyFrames)
        {
            voice.noteOff();
            released = true;
        }
        voice.render (bufferLeft, bufferRight, blockFrames, padParams, clock);
        if (useSlot)
            slotChain.process (bufferLeft, bufferRight, blockFrames, slotParams, request.slotOrder, &slotTransport);
        if (request.withEffects)
            padChain.process (bufferLeft, bufferRight, blockFrames, padParams, request.padOrder, &padTransport);

        left.insert (left.end(), bufferLeft, bufferLeft + blockFrames);
        right.insert (right.end(), bufferRight, bufferRight + blockFrames);
        float blockPeak = 0.0f;
        for (int i = 0; i < blockFrames; ++i)
            blockPeak = std::max ({blockPeak, std::abs (bufferLeft[i]), std::abs (bufferRight[i])});
        rendered += blockFrames;

        // Quiet is counted only once the voice has ended, so a silent passage inside the sample
        // does not stop the render. One louder block starts the count again.
        if (voice.state == 0)
        {
            quietFrames = blockPeak < quietBlockPeak ? quietFrames + blockFrames : 0;
            if (quietFrames >= tailFrames || ! request.withEffects)
                break;
        }
        // The total is an estimate (body plus 2 s), so the value is held at 0.99 until the result
        // is ready.
        if (progress != nullptr)
            progress->store (std::min ((float)rendered / (float)std::max<juce::int64> (bodyFrames + (juce::int64)(2.0 * rate), 1), 0.99f));
    }

    // The trim stops at 1 and never tests frame 0, which is why that frame is checked separately
    // below.
    auto n = rendered;
    while (n > 1 && std::abs (left[(size_t)n - 1]) < audibleLevel && std::abs (right[(size_t)n - 1]) < audibleLevel)
        --n;
    // Nothing audible at all is silent too, though the 50 ms kept after the last audible
    // frame would otherwise make a short file of nothing.
    const bool audible = std::abs (left[0]) >= audibleLevel || std::abs (right[0]) >= audibleLevel || n > 1;
    const auto keep = std::min (n + (juce::int64)(0.05 * rate), rendered);
    if (keep < 16 || ! audible)
        return failed (std::move (result), "The render is silent.");

    result.buffer.setSize (2, (int)keep);
    result.buffer.copyFrom (0, 0, left.data(), (int)keep);
    result.buffer.copyFrom (1, 0, right.data(), (int)keep);
    // One peak for both channels, so they get the same gain and the stereo balance stays. A peak
    // of 1.932 gives a gain of 0.5, about -6 dB.
    const float peak = std::max (result.buffer.getMagnitude (0, 0, (int)keep), result.buffer.getMagnitude (1, 0, (int)keep));
    if (peak > loudestPeak)
    {
        const float g = loudestPeak / peak;
        result.buffer.applyGain (g);
        result.gainDb = 20.0f * std::log10 (std::max (g, 1.0e-9f));
    }

    // At 48000 Hz the fade is 240 frames, and never more than half of a very short result.
    const int fade = std::min ((int)(0.005 * rate), (int)keep / 2);
    for (int c = 0; c < 2; ++c)
    {
        auto* data = result.buffer.getWritePointer (c, (int)keep - fade);
        for (int i = 0; i < fade; ++i)
            data[i] *= 1.0f - (float)i / (float)fade;
    }

    if (progress != nullptr)
        progress->store (1.0f);
    return result;
}

} // namespace tsr
