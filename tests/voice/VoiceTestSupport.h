#pragma once

#include "engine/voice/Voice.h"
#include "fx/FxTestSupport.h"
#include "support/AudioThreadGuard.h"

#include <functional>
#include <limits>
#include <numbers>
#include <vector>

// Samples with known content and a way to play them through one voice as the audio thread
// would, shared by the voice tests.
namespace tsr::test::voice
{

using fx::ParamRow;
using fx::Signal;

constexpr double engineRate = 48000.0;
constexpr VoiceClock defaultClock{engineRate, 120.0, nullptr};

/** An asset whose channel c holds wave (c, frame) at the given rate, analysed (mip levels,
    transients, envelope) unless told otherwise. */
inline SampleAsset::Ptr makeAsset (int frames, int channels, double rate,
                                   const std::function<float (int, int)>& wave, bool analyse = true)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, wave (c, i));
    SampleAsset::Ptr asset = new SampleAsset (buffer, rate, "test", {});
    if (analyse)
        asset->analyse();
    return asset;
}

inline SampleAsset::Ptr sineAsset (double hz, double rate, int frames, int channels = 1, float peak = 0.5f)
{
    return makeAsset (frames, channels, rate,
                      [=] (int, int i)
                      { return peak * (float)std::sin (2.0 * std::numbers::pi * hz * i / rate); });
}

inline SampleAsset::Ptr constantAsset (float value, int frames, double rate = engineRate)
{
    return makeAsset (
        frames, 1, rate, [=] (int, int) { return value; }, false);
}

// Every channel of every mip level is moved into storage that continues beyond the 32 zero
// guard frames on both sides with NaNs:
//
//     NaN … NaN | 32 zeros | frames of audio | 32 zeros | NaN … NaN
//
// A voice that reads even one sample outside the guards, at any weight, puts a NaN into
// its output.
struct PoisonedAsset
{
    static constexpr int poison = 4096;

    SampleAsset::Ptr asset;
    std::vector<std::vector<float>> storage;

    PoisonedAsset (int frames, int channels)
    {
        asset = makeAsset (
            frames, channels, engineRate,
            [] (int channel, int i)
            { return 0.7f * (float)std::sin (0.031 * i + channel) + 0.2f * (float)std::sin (1.9 * i); });
        asset->transients = {40, frames / 3, frames / 2, frames - 40};
        for (auto& level : asset->mipLevels)
        {
            const int samples = level.frames + 2 * SampleAsset::guardFrames;
            std::array<float*, 2> pointers{};
            for (int c = 0; c < channels; ++c)
            {
                auto& data = storage.emplace_back ((size_t)(samples + 2 * poison),
                                                   std::numeric_limits<float>::quiet_NaN());
                std::copy_n (level.audio.getReadPointer (c), samples, data.begin() + poison);
                pointers[(size_t)c] = data.data() + poison;
            }
            level.audio.setDataToReferTo (pointers.data(), channels, samples);
        }
    }
};

/** The parameter row of a plain pad: default values, sustain held, GATE so note-offs count. */
inline ParamRow padParams()
{
    return ParamRow().set ("playmode", 1.0f);
}

inline VoiceTrigger triggerFor (const SampleAsset::Ptr& asset, float velocity = 1.0f)
{
    VoiceTrigger trigger;
    trigger.asset = asset.get();
    trigger.pad = 0;
    trigger.noteId = 60;
    trigger.velocity = velocity;
    trigger.randomSeed = 0x5EED;
    return trigger;
}

struct Stereo
{
    Signal left, right;
};

/** A voice prepared for the clock's rate and started, as the engine would start it. */
inline Voice startedVoice (const VoiceTrigger& trigger, const ParamRow& params,
                           const VoiceClock& clock = defaultClock)
{
    Voice voice;
    voice.prepare (clock.sampleRate);
    voice.start (trigger, params.data(), clock);
    return voice;
}

/** The rates a freshly started voice computes for its first block. */
inline VoiceRates startRates (const VoiceTrigger& trigger, const ParamRow& params,
                              const VoiceClock& clock = defaultClock, double minRatio = 0.0)
{
    return startedVoice (trigger, params, clock).computeRates (params.data(), clock, minRatio);
}

/** Renders up to `frames` frames in blocks, under the audio-thread guard, stopping early
    once the voice has ended; `ended` receives the number of frames rendered by then (exact
    with blocks of one frame), −1 while it still plays. */
inline Stereo render (Voice& voice, const ParamRow& params, int frames, int* ended = nullptr,
                      const VoiceClock& clock = {engineRate, 120.0, nullptr}, int blockSize = 256)
{
    Stereo out{Signal ((size_t)frames, 0.0f), Signal ((size_t)frames, 0.0f)};
    int done = 0;
    {
        AudioThreadGuard guard;
        while (done < frames && voice.state != 0)
        {
            const int n = std::min (blockSize, frames - done);
            voice.render (out.left.data() + done, out.right.data() + done, n, params.data(), clock);
            done += n;
        }
    }
    if (ended != nullptr)
        *ended = voice.state == 0 ? done : -1;
    return out;
}

/** Starts a prepared voice at the engine rate and renders it. */
inline Stereo play (const VoiceTrigger& trigger, const ParamRow& params, int frames, int* ended = nullptr,
                    const VoiceClock& clock = {engineRate, 120.0, nullptr}, int blockSize = 256)
{
    Voice voice;
    voice.prepare (clock.sampleRate);
    runOnAudioThread ([&] { voice.start (trigger, params.data(), clock); });
    return render (voice, params, frames, ended, clock, blockSize);
}

/** The last frame index whose absolute value is above the threshold, −1 when none. */
inline int lastAudibleFrame (const Signal& s, float threshold = 1.0e-6f)
{
    for (int i = (int)s.size() - 1; i >= 0; --i)
        if (std::abs (s[(size_t)i]) > threshold)
            return i;
    return -1;
}

/** The strongest frequency of a stretch of signal, from a Hann-windowed transform with the
    peak refined by a parabola through the neighbouring bins. */
inline double dominantFrequency (const Signal& s, int from, int order, double rate = engineRate)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t)size * 2, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t)i] =
            s[(size_t)(from + i)] * (0.5f - 0.5f * (float)std::cos (2.0 * std::numbers::pi * i / size));
    fft.performFrequencyOnlyForwardTransform (data.data());
    int best = 1;
    for (int b = 1; b < size / 2 - 1; ++b)
        if (data[(size_t)b] > data[(size_t)best])
            best = b;
    const double a = std::log (data[(size_t)best - 1] + 1e-12), b = std::log (data[(size_t)best] + 1e-12),
                 c = std::log (data[(size_t)best + 1] + 1e-12);
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (best + shift) * rate / size;
}

} // namespace tsr::test::voice
