#include "Voice.h"

#include "engine/dsp/DspMath.h"
#include "engine/dsp/FxModule.h"
#include "engine/dsp/FxParamRead.h"
#include "engine/dsp/SincTables.h"
#include "engine/dsp/WideVectors.h"
#include "engine/model/Xorshift.h"

#include <algorithm>
#include <numbers>

namespace tsr
{

namespace
{
using dsp::finiteParam;
using dsp::padParamRow;

constexpr int volumeRow = padParamRow ("volume");
constexpr int panRow = padParamRow ("pan");
constexpr int tuneRow = padParamRow ("tune");
constexpr int fineRow = padParamRow ("fine");
constexpr int attackRow = padParamRow ("attack");
constexpr int decayRow = padParamRow ("decay");
constexpr int sustainRow = padParamRow ("sustain");
constexpr int releaseRow = padParamRow ("release");
constexpr int fadeInRow = padParamRow ("fadein");
constexpr int fadeOutRow = padParamRow ("fadeout");
constexpr int playModeRow = padParamRow ("playmode");
constexpr int reverseRow = padParamRow ("reverse");
constexpr int loopModeRow = padParamRow ("loopmode");
constexpr int velToVolRow = padParamRow ("veltovol");
constexpr int velCurveRow = padParamRow ("velcurve");
constexpr int velToStartRow = padParamRow ("veltostart");
constexpr int timeModeRow = padParamRow ("timemode");
constexpr int speedRow = padParamRow ("speed");
constexpr int syncRow = padParamRow ("sync");
constexpr int srcBpmRow = padParamRow ("srcbpm");
constexpr int engineRow = padParamRow ("engine");
constexpr int driftRow = padParamRow ("drift");

int choice (float value, int last) noexcept
{
    return std::clamp ((int)std::lround (value), 0, last);
}

/** A time or level that is not finite (a broken row, a broken trigger) counts as the given
    low end, so no NaN reaches the envelope, a position or an index. */
float finiteOr (float value, float low) noexcept
{
    return std::isfinite (value) ? value : low;
}

float channelPeak (const SampleAsset& asset, int frame) noexcept
{
    frame = std::clamp (frame, 0, asset.length - 1);
    return std::max (std::abs (asset.channelData (0)[frame]), std::abs (asset.channelData (1)[frame]));
}

/** Mip level for a ratio g on the paths that do not read through the sinc tables: the grain
    stretcher decimates as soon as the ratio passes 1; the vintage and lo-fi converters only
    from 4 upwards, so they alias on pitch-up as their hardware did. */
void chooseLevel (double g, bool stretch, int numLevels, VoiceRates& rates) noexcept
{
    int level = 0;
    if (stretch && g > 1.0)
        level = std::min ((int)std::floor (std::log2 (g)), numLevels - 1);
    else if (!stretch && g >= 4.0)
        level = std::min ((int)std::floor (std::log2 (g)) - 1, numLevels - 1);
    level = std::max (level, 0);
    rates.level = level;
    rates.levelScale = 1.0 / std::exp2 (level);
    rates.table = 0;
}

/** Mip level and sinc table for a CLEAN read at ratio g, chosen so that nothing at or above
    the output's Nyquist frequency survives: the level floor (log2 g), read at the remaining
    ratio h in [1, 2), through the table whose stop band begins at or below 0.5 / h cycles of
    the level. A decimated level carries its decimation's folded residue above 0.445 cycles,
    so it is read through a table that stops by 0.47 cycles at least. Samples without enough
    levels read the highest they have, through the table their ratio needs, as far as the
    tables reach (a remaining ratio of 4). */
void chooseCleanLevel (double g, int numLevels, VoiceRates& rates) noexcept
{
    constexpr double residueStop = 0.47; // cycles per frame of a decimated level
    const int level = g > 1.0 ? std::clamp ((int)std::floor (std::log2 (g)), 0, numLevels - 1) : 0;
    const double remaining = g / std::exp2 (level);
    rates.level = level;
    rates.levelScale = 1.0 / std::exp2 (level);
    rates.table = dsp::SincTables::tableFor (level > 0 ? std::max (remaining, 0.5 / residueStop) : remaining);
}

} // namespace

Voice::Voice() : sincTables (&dsp::SincTables::get())
{
    prepare (sampleRate);
}

void Voice::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    gainCoef = dsp::onePoleCoefficient (0.003f, sampleRate);
    for (auto& blocker : dcBlockers)
        blocker.R = (float)std::exp (-2.0 * std::numbers::pi * 5.0 / sampleRate);
    clickLength = std::max (8, (int)(sampleRate * 0.0012));
    glideCoef = 1.0 - std::exp (-500.0 / sampleRate);
    stop();
}

void Voice::stop() noexcept
{
    state = 0;
    asset = nullptr;
}

void Voice::noteOff() noexcept
{
    held = false;
    if (state == 1 && !oneShot && envelope.stage != 0)
        envelope.stage = 4;
}

void Voice::fadeOut() noexcept
{
    if (state == 0 || state == 2)
        return;
    state = 2;
    killStep = killGain / (float)std::max (1.0, 0.006 * sampleRate);
}

void Voice::start (const VoiceTrigger& trigger, const float* params, const VoiceClock& clock) noexcept
{
    asset = trigger.asset;
    if (asset == nullptr || asset->length < 4 ||
        !(asset->sampleRate > 0.0 && std::isfinite (asset->sampleRate)))
    {
        stop();
        return;
    }
    const auto& sample = *asset;
    const int len = sample.length;

    regionStart = std::clamp (trigger.regionStart, 0, len - 2);
    const int e = trigger.regionEnd <= 0 ? len : trigger.regionEnd;
    regionEnd = e >= regionStart + 2 ? std::min (e, len) : regionStart + 2;
    loopStart = trigger.loopStart >= regionStart ? std::min (trigger.loopStart, regionEnd - 2) : regionStart;
    const int le = trigger.loopEnd <= loopStart ? regionEnd : trigger.loopEnd;
    loopEnd = le >= loopStart + 2 ? std::min (le, regionEnd) : loopStart + 2;

    pad = trigger.pad;
    noteId = trigger.noteId;
    raw = trigger.raw;
    pitchOffset = trigger.pitchOffset;
    attackScale = trigger.attackScale;
    decayScale = trigger.decayScale;

    if (raw)
    {
        loopMode = 0;
        reverse = false;
        engine = clean;
        stretch = false;
        oneShot = true;
    }
    else
    {
        loopMode = choice (finiteParam (params, loopModeRow), 2);
        reverse = finiteParam (params, reverseRow) >= 0.5f;
        engine = choice (finiteParam (params, engineRow), 2);
        stretch = std::lround (finiteParam (params, timeModeRow)) == 1;
        oneShot =
            trigger.forceOneShot || (std::lround (finiteParam (params, playModeRow)) == 0 && loopMode == 0);
    }

    // Velocity response and the per-hit drift draws, always in the same order so that a seed
    // repeats a hit exactly.
    float v = std::clamp (finiteOr (trigger.velocity, 0.0f), 0.0f, 1.0f);
    float driftAmount = 0.0f;
    if (raw)
    {
        velocityGain = 1.0f;
    }
    else
    {
        const float curve = finiteParam (params, velCurveRow);
        if (curve > 0.0f)
            v = std::pow (v, 1.0f + 2.0f * curve);
        else if (curve < 0.0f)
            v = 1.0f - std::pow (1.0f - v, 1.0f - 2.0f * curve);
        const float toVolume = finiteParam (params, velToVolRow);
        velocityGain = (1.0f - toVolume) + toVolume * v;
        driftAmount = finiteParam (params, driftRow);
    }

    std::uint32_t seed = trigger.randomSeed == 0 ? 0x01234567u : trigger.randomSeed;
    auto draw = [&seed] { return dsp::xorshiftUnipolar (dsp::xorshiftNext (seed)); };
    const float u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw(), u5 = draw();
    driftCents = driftAmount * (u1 + u2 - 1.0f) * 7.0f;
    levelDrift = std::exp (driftAmount * (u3 + u4 - 1.0f) * 0.0921034f);
    double offset =
        raw ? 0.0
            : (0.0004 * driftAmount * u5 + 0.06 * (1.0 - v) * finiteParam (params, velToStartRow)) *
                  sample.sampleRate;

    direction = reverse ? -1 : 1;
    const double half = 0.5 * (regionEnd - regionStart);
    offset = std::min (offset, half);
    position = reverse ? regionEnd - 1 - offset : regionStart + offset;
    travelled = 0.0;

    // Anti-click ramps: 0.7 ms wherever the region starts or ends on a sample that is not
    // silent, two frames where it is.
    const float ramp = 0.0007f * (float)sample.sampleRate;
    const auto rampAt = [&] (int frame) { return channelPeak (sample, frame) >= 0.0015f ? ramp : 2.0f; };
    const float startRamp = rampAt ((int)position);
    const float endRamp = rampAt (reverse ? regionStart : regionEnd - 1);
    const float msToFrames = (float)sample.sampleRate / 1000.0f;
    const float padFadeIn = raw ? 0.0f : finiteParam (params, fadeInRow) * msToFrames;
    const float padFadeOut = raw ? 0.0f : finiteParam (params, fadeOutRow) * msToFrames;
    regionFadeIn = std::min (std::max (padFadeIn, startRamp), (float)half);
    regionFadeOut = std::min (std::max (padFadeOut, endRamp), (float)half);

    loopCrossfade =
        loopMode == 1 ? (int)std::min ((loopEnd - loopStart) * 0.25, 0.008 * sample.sampleRate) : 0;

    if (raw)
        setEnvelopeTimes (0.0f, 1000.0f, 1.0f, 20.0f);
    else
        readEnvelopeTimes (params);
    envelope.stage = 1;
    envelope.level = 0.0f;
    killGain = 1.0f;
    killStep = 0.0f;
    held = true;
    state = 1;

    for (auto& filter : filters)
        filter = dsp::Svf{};
    for (auto& blocker : dcBlockers)
        blocker.reset();
    const double engineRate = clock.sampleRate;
    if (engine == vintage)
    {
        const auto cutoff = (float)std::min (0.45 * engineRate, 19000.0);
        filters[0].setLowpass (cutoff, 0.62f, engineRate);
        filters[2].setLowpass (cutoff, 0.62f, engineRate);
    }
    else if (engine == lofi)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            filters[(size_t)channel * 2].setLowpass ((float)std::min (0.45 * engineRate, 12000.0), 0.76f,
                                                     engineRate);
            filters[(size_t)channel * 2 + 1].setLowpass ((float)std::min (0.45 * engineRate, 13500.0), 0.54f,
                                                         engineRate);
        }
    }
    phase = 1.0;
    step = lofiClock / engineRate;
    previousL = previousR = currentL = currentR = 0.0f;

    target = computeRates (params, clock, 0.0);
    if (!target.finite)
    {
        // A pitch that is not a number has no frame to read: the note stays silent.
        stop();
        return;
    }
    useLevel (target);
    rate = target.rate;
    speed = target.speed;
    pitch = target.pitch;
    gainL = target.gainL;
    gainR = target.gainR;

    grains.fill (Grain{});
    if (stretch)
        setUpStretch (params);
}

VoiceRates Voice::computeRates (const float* params, const VoiceClock& clock, double minRatio) const noexcept
{
    VoiceRates rates;
    if (asset == nullptr)
        return rates;

    const auto& sample = *asset;
    const double m = sample.sampleRate / clock.sampleRate;
    double semitones = (double)sample.tune.load (std::memory_order_relaxed) + pitchOffset;
    double syncRatio = 1.0;
    bool sync = false;
    if (!raw)
    {
        semitones += finiteParam (params, tuneRow) + (finiteParam (params, fineRow) + driftCents) / 100.0;
        if (clock.bankTunes != nullptr && pad >= 0)
            semitones += clock.bankTunes[std::min (pad / 16, 25)];
        sync = finiteParam (params, syncRow) >= 0.5f;
        if (sync)
        {
            const double source = finiteParam (params, srcBpmRow) > 1.0f
                                      ? (double)finiteParam (params, srcBpmRow)
                                      : sample.bpm * sample.tempoFactor;
            if (source > 1.0 && clock.bpm > 1.0)
                syncRatio = clock.bpm / source;
        }
    }
    const double p = std::exp2 (semitones / 12.0);
    // Not finite from the sample's tune, the note's offset, a bank tune or a clock: the clamps
    // below would pass a NaN on (and hide an infinity), so the voice is told to fall silent.
    rates.finite = std::isfinite (semitones) && std::isfinite (m) && std::isfinite (syncRatio);

    double g = 0.0;
    if (stretch)
    {
        const double wanted = sync ? syncRatio : (double)finiteParam (params, speedRow);
        rates.speed = std::clamp (wanted * m, 0.01, 16.0);
        rates.pitch = std::clamp (p * m, 0.001, 64.0);
        rates.rate = rates.pitch;
        g = std::max (rates.pitch, minRatio);
    }
    else
    {
        rates.rate = std::clamp (p * m * syncRatio, 0.001, 64.0);
        rates.speed = rates.pitch = rates.rate;
        g = std::max (rates.rate, minRatio);
        if (engine == lofi)
            g *= clock.sampleRate / lofiClock;
    }
    if (!stretch && engine == clean)
        chooseCleanLevel (g, (int)sample.mipLevels.size(), rates);
    else
        chooseLevel (g, stretch, (int)sample.mipLevels.size(), rates);

    if (raw)
    {
        rates.gainL = rates.gainR = velocityGain * levelDrift;
    }
    else
    {
        const float volume = finiteParam (params, volumeRow);
        const float level = volume > -59.9f ? std::pow (10.0f, volume / 20.0f) : 0.0f;
        const float amplitude = level * velocityGain * levelDrift;
        const float theta =
            (std::clamp (finiteParam (params, panRow), -1.0f, 1.0f) + 1.0f) * (float)(std::numbers::pi / 4.0);
        rates.gainL = std::min (std::numbers::sqrt2_v<float> * std::cos (theta), 1.0f) * amplitude;
        rates.gainR = std::min (std::numbers::sqrt2_v<float> * std::sin (theta), 1.0f) * amplitude;
    }
    return rates;
}

void Voice::useLevel (const VoiceRates& rates) noexcept
{
    const auto& level = asset->mipLevels[(size_t)rates.level];
    const int channels = level.audio.getNumChannels();
    levelLeft = level.audio.getReadPointer (0) + SampleAsset::guardFrames;
    levelRight = level.audio.getReadPointer (std::min (1, channels - 1)) + SampleAsset::guardFrames;
    levelFrames = level.frames;
    stereo = channels > 1;
}

void Voice::wrapIntoLoop (double& p) noexcept
{
    const int loopLength = loopEnd - loopStart;
    if (direction > 0)
    {
        if (loopMode == 1)
        {
            while (p >= loopEnd)
                p -= loopLength;
        }
        else
        {
            p = std::max (2.0 * loopEnd - p, (double)loopStart);
            direction = -1;
        }
    }
    else if (loopMode == 1)
    {
        while (p < loopStart)
            p += loopLength;
    }
    else
    {
        p = std::min (2.0 * loopStart - p, (double)(loopEnd - 1));
        direction = 1;
    }
}

void Voice::readEnvelopeTimes (const float* params) noexcept
{
    setEnvelopeTimes (attackScale * finiteParam (params, attackRow),
                      decayScale * finiteParam (params, decayRow), finiteParam (params, sustainRow),
                      finiteParam (params, releaseRow));
}

void Voice::setEnvelopeTimes (float attackMs, float decayMs, float sustainLevel, float releaseMs) noexcept
{
    // A scale that is not finite makes a time that is not: it counts as the parameter's low
    // end, so the envelope neither sticks nor carries a NaN.
    attackMs = finiteOr (attackMs, padParamTable[(size_t)attackRow].min);
    decayMs = finiteOr (decayMs, padParamTable[(size_t)decayRow].min);
    releaseMs = finiteOr (releaseMs, padParamTable[(size_t)releaseRow].min);
    constexpr float ln5 = 1.6094379f, ln100 = 4.6051702f, ln1000 = 6.9077554f;
    const double framesPerMs = 0.001 * sampleRate;
    envelope.attackCoef = attackMs >= 0.05f ? (float)std::exp (-ln5 / (attackMs * framesPerMs)) : 0.0f;
    envelope.decayCoef = (float)std::exp (-ln100 / (std::max (decayMs, 1.0f) * framesPerMs));
    envelope.releaseCoef = (float)std::exp (-ln1000 / (std::max (releaseMs, 1.0f) * framesPerMs));
    envelope.sustain = std::clamp (sustainLevel, 0.0f, 1.0f);
}

} // namespace tsr
