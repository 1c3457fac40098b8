// The voice's render loops: the general one, which takes every frame through the glide, the
// read, the envelope, the fades and the gains, and the short one for frames where only the
// read position moves; each in the plain form and, for CLEAN resampling, in the 256-bit and
// fused forms.

#include "Voice.h"

#include "engine/dsp/SincReadLanes.h"
#include "engine/dsp/SincTables.h"
#include "engine/dsp/WideVectors.h"

#include <algorithm>
#include <cmath>

namespace tsr
{

namespace
{

bool differs (double current, double wanted, double tolerance) noexcept
{
    return std::abs (current - wanted) > tolerance * std::abs (wanted);
}

/** One frame of the envelope; returns its level. */
[[gnu::always_inline]] inline float stepEnvelope (Voice::Envelope& env) noexcept
{
    switch (env.stage)
    {
        case 1:
        {
            // Heads for 1.25 and is cut at 1, which it reaches exactly at the attack time.
            const float d = (env.level - 1.25f) * env.attackCoef;
            env.level = 1.25f + d;
            if (d >= -0.25f)
            {
                env.level = 1.0f;
                env.stage = 2;
            }
            break;
        }
        case 2:
        {
            const float d = (env.level - env.sustain) * env.decayCoef;
            env.level = env.sustain + d;
            if (d < 0.0001f)
            {
                env.level = env.sustain;
                env.stage = 3;
            }
            break;
        }
        case 3:
            env.level += (env.sustain - env.level) * 0.002f;
            if (env.sustain < 0.0001f && env.level < 0.0001f)
                env.stage = 0;
            break;
        case 4:
            env.level *= env.releaseCoef;
            if (env.level < 0.0001f)
                env.stage = 0;
            break;
        default:
            env.level = 0.0f;
            break;
    }
    return env.level;
}
} // namespace

void Voice::render (float* left, float* right, int n, const float* params, const VoiceClock& clock) noexcept
{
    if (state == 0 || asset == nullptr)
        return;

    // The converter filters, the DC blocker and the envelope decay towards zero on silence;
    // flush-to-zero and denormals-are-zero keep those tails off the processor's slow path,
    // whoever calls. The caller's mode is put back on return.
    const juce::ScopedNoDenormals noDenormals;

    if (!raw)
        readEnvelopeTimes (params);

    const auto wanted = computeRates (params, clock, stretch ? pitch : rate);
    if (wanted.finite)
        target = wanted;
    else
        fadeOut(); // at the last finite rates, into silence within 6 ms
    useLevel (target);
    const bool gliding = differs (rate, target.rate, 1.0e-9) || differs (speed, target.speed, 1.0e-9) ||
                         differs (pitch, target.pitch, 1.0e-9);

    using Renderer = void (Voice::*) (float*, float*, int, bool) noexcept;
    static constexpr Renderer renderers[] = {
        &Voice::renderFrames<clean, false>,  &Voice::renderFrames<vintage, false>,
        &Voice::renderFrames<lofi, false>,   &Voice::renderFrames<clean, true>,
        &Voice::renderFrames<vintage, true>, &Voice::renderFrames<lofi, true>};
    const auto form = engine == clean && !stretch ? dsp::vectorForm() : dsp::VectorForm::plain;
    if (form == dsp::VectorForm::fused)
        renderFramesFused (left, right, n, gliding);
    else if (form == dsp::VectorForm::wide)
        renderFramesWide (left, right, n, gliding);
    else
        (this->*renderers[(stretch ? 3 : 0) + engine]) (left, right, n, gliding);

    if (!differs (rate, target.rate, 1.0e-7))
        rate = target.rate;
    if (!differs (speed, target.speed, 1.0e-7))
        speed = target.speed;
    if (!differs (pitch, target.pitch, 1.0e-7))
        pitch = target.pitch;
}

template <int Engine, dsp::VectorForm Form>
[[gnu::always_inline]] inline void Voice::readResampled (double at, float& left, float& right) const noexcept
{
    const double x = at * target.levelScale;
    if constexpr (Engine == clean && Form != dsp::VectorForm::plain)
    {
        if (stereo)
            dsp::sincLanes::read (*sincTables, levelLeft, levelRight, x, target.table, left, right);
        else
            right = left = dsp::sincLanes::read (*sincTables, levelLeft, x, target.table);
    }
    else if constexpr (Engine == clean)
    {
        if (stereo)
            sincTables->read (levelLeft, levelRight, x, target.table, left, right);
        else
            right = left = sincTables->read (levelLeft, x, target.table);
    }
    else
    {
        const double whole = std::floor (x);
        const auto i = (std::ptrdiff_t)whole;
        const auto t = (float)(x - whole);
        const auto linear = [i, t] (const float* data)
        {
            const float a = quantise (data[i], vintageSteps);
            return a + (quantise (data[i + 1], vintageSteps) - a) * t;
        };
        left = linear (levelLeft);
        right = stereo ? linear (levelRight) : left;
    }
}

bool Voice::lofiFrame (float& left, float& right) noexcept
{
    bool playing = true, ticked = false;
    phase += step;
    while (phase >= 1.0)
    {
        previousL = currentL;
        previousR = currentR;
        phase -= 1.0;
        const int k = std::clamp ((int)std::floor (position * target.levelScale), 0, levelFrames - 1);
        currentL = quantise (levelLeft[k], lofiSteps);
        currentR = quantise (levelRight[k], lofiSteps);
        playing = advance (rate / step) && playing;
        ticked = true;
    }
    if (ticked)
    {
        // The new value counts for the part of the output frame after the tick.
        const auto w = (float)(phase / step);
        left = previousL + (currentL - previousL) * w;
        right = previousR + (currentR - previousR) * w;
    }
    else
    {
        left = currentL;
        right = currentR;
    }
    travelled += rate;
    return playing;
}

/** The converter's colour after the read: VINTAGE's filter, soft curve and DC blocker, LO-FI's
    two filters; nothing for CLEAN. */
template <int Engine>
[[gnu::always_inline]] inline void Voice::colour (float& l, float& r) noexcept
{
    if constexpr (Engine == vintage)
    {
        const auto shape = [] (dsp::Svf& filter, dsp::DcBlocker& blocker, float x)
        {
            x = filter.tick (x);
            x = (1.0f + 0.02f * x) * x - 0.03f * x * (x * x);
            return blocker.process (x);
        };
        l = shape (filters[0], dcBlockers[0], l);
        r = shape (filters[2], dcBlockers[1], r);
    }
    else if constexpr (Engine == lofi)
    {
        l = filters[1].tick (filters[0].tick (l));
        r = filters[3].tick (filters[2].tick (r));
    }
}

/** Whether a read at `at` falls where a forward loop crossfades towards its seam. */
inline bool Voice::nearSeam (double at) const noexcept
{
    const double x = loopCrossfade;
    return direction > 0 ? at >= loopEnd - x && at < loopEnd : at > loopStart && at <= loopStart + x;
}

template <int Engine, bool Stretch>
void Voice::renderFrames (float* left, float* right, int n, bool gliding) noexcept
{
    renderFramesAs<Engine, Stretch, dsp::VectorForm::plain> (left, right, n, gliding);
}

TSR_WIDE_VECTORS void Voice::renderFramesWide (float* left, float* right, int n, bool gliding) noexcept
{
    renderFramesAs<clean, false, dsp::VectorForm::wide> (left, right, n, gliding);
}

TSR_FUSED_VECTORS void Voice::renderFramesFused (float* left, float* right, int n, bool gliding) noexcept
{
    renderFramesAs<clean, false, dsp::VectorForm::fused> (left, right, n, gliding);
}

template <int Engine, dsp::VectorForm Form, bool Ends>
[[gnu::always_inline]] inline int Voice::renderSteadyFrames (float* left, float* right, int i, int n,
                                                             const Fades& fades) noexcept
{
    // The per-frame work of renderFramesAs reduced to what still changes, with the same float
    // operations on the same values: the fade-in has reached 1 and stays there (the distance
    // travelled only grows), and so has the fade-out while the end is further than its length,
    // so the fade is 1 × 1 × (3 − 2) = 1 exactly; the gains and a held envelope are fixed
    // points of their steps; a releasing envelope keeps its one multiply.
    if (state != 1 || !((float)travelled * fades.inScale >= 1.0f))
        return i;
    const bool releasing = envelope.stage == 4;
    if (!releasing)
    {
        Envelope next = envelope;
        stepEnvelope (next);
        if (envelope.stage != 3 || next.stage != 3 || !(next.level == envelope.level))
            return i;
    }
    if (!(target.gainL + (gainL - target.gainL) * gainCoef == gainL) ||
        !(target.gainR + (gainR - target.gainR) * gainCoef == gainR))
        return i;

    const float gl = gainL, gr = gainR, k = killGain;
    const float decay = releasing ? envelope.releaseCoef : 1.0f;
    float level = envelope.level;
    // The play position, its step and the region's and loop's bounds in registers, as advance
    // uses them: direction × rate is exactly ±rate. A forward loop that crossfades never turns.
    const double r = rate;
    double p = position, moved = travelled;
    bool forward = direction > 0;
    double step = direction * r;
    const double x = loopCrossfade, start = loopStart, end = loopEnd;
    const double seamLow = forward ? end - x : start, seamHigh = forward ? end : start + x;
    const int last = regionEnd - 1, first = regionStart;
    for (; i < n; ++i)
    {
        if (fades.seam && (forward ? p >= seamLow && p < seamHigh : p > seamLow && p <= seamHigh))
            break;
        if (Ends && !((float)(forward ? last - p : p - first) * fades.outScale >= 1.0f))
            break;
        float l = 0.0f, rr = 0.0f;
        readResampled<Engine, Form> (p, l, rr);
        p += step;
        bool playing = true;
        if constexpr (Ends)
            playing = forward ? p < last : p > first;
        else if (forward ? p >= end : p < start)
        {
            double wrapped = p;
            wrapIntoLoop (wrapped);
            p = wrapped;
            forward = direction > 0;
            step = direction * r;
        }
        moved += r;
        colour<Engine> (l, rr);

        level *= decay;
        const float shape = level * k;
        left[i] += gl * l * shape;
        right[i] += gr * rr * shape;
        const bool faded = releasing && level < 0.0001f;
        if (!playing || faded)
        {
            position = p;
            travelled = moved;
            envelope.level = level;
            if (faded)
                envelope.stage = 0;
            stop();
            return i + 1;
        }
    }
    position = p;
    travelled = moved;
    envelope.level = level;
    return i;
}

template <int Engine, bool Stretch, dsp::VectorForm Form>
[[gnu::always_inline]] inline void Voice::renderFramesAs (float* left, float* right, int n,
                                                          bool gliding) noexcept
{
    const bool fadesOut = !loops();
    const float fadeInScale = 1.0f / regionFadeIn, fadeOutScale = 1.0f / regionFadeOut;
    const bool crossfading = !Stretch && Engine != lofi && loopCrossfade > 0 && loopMode == 1;
    const Fades fades{fadeInScale, fadeOutScale, fadesOut, crossfading};
    // How often the general loop looks whether the steady one can take over.
    constexpr int steadyRecheck = 16;
    int nextSteadyCheck = 0;

    for (int i = 0; i < n; ++i)
    {
        if constexpr (!Stretch && Engine != lofi)
        {
            if (i >= nextSteadyCheck && !gliding)
            {
                i = fadesOut ? renderSteadyFrames<Engine, Form, true> (left, right, i, n, fades)
                             : renderSteadyFrames<Engine, Form, false> (left, right, i, n, fades);
                if (i == n || state == 0)
                    return;
                nextSteadyCheck = i + steadyRecheck;
            }
        }

        if (gliding)
        {
            rate += (target.rate - rate) * glideCoef;
            speed += (target.speed - speed) * glideCoef;
            pitch += (target.pitch - pitch) * glideCoef;
        }

        float l = 0.0f, r = 0.0f;
        bool playing = true;
        double at = position;
        if constexpr (Stretch)
        {
            playing = stretchFrame (l, r);
            at = readPos;
        }
        else if constexpr (Engine == lofi)
        {
            playing = lofiFrame (l, r);
            at = position;
        }
        else
        {
            readResampled<Engine, Form> (at, l, r);
            if (crossfading && nearSeam (at))
            {
                // Blend towards the audio one loop length away as the loop seam approaches,
                // so the wrap lands on material that was already sounding.
                const double x = loopCrossfade, loopLength = loopEnd - loopStart;
                const double w = direction > 0 ? (at - (loopEnd - x)) / x : (loopStart + x - at) / x;
                const double other = direction > 0 ? at - loopLength : at + loopLength;
                if (w >= 0.0 && other >= 0.0 && other < asset->length)
                {
                    float l2 = 0.0f, r2 = 0.0f;
                    readResampled<Engine, Form> (other, l2, r2);
                    l += (l2 - l) * (float)w;
                    r += (r2 - r) * (float)w;
                }
            }
            playing = advance (rate);
            travelled += rate;
        }

        colour<Engine> (l, r);

        const float e = stepEnvelope (envelope);

        const float t = std::clamp ((float)travelled * fadeInScale, 0.0f, 1.0f);
        float f = t * t * (3.0f - 2.0f * t);
        if (fadesOut)
        {
            const auto remaining = (float)(direction > 0 ? regionEnd - 1 - at : at - regionStart);
            const float w = std::clamp (remaining * fadeOutScale, 0.0f, 1.0f);
            f *= w * w * (3.0f - 2.0f * w);
        }

        const float k = killGain;
        bool killed = false;
        if (state == 2)
        {
            killGain -= killStep;
            if (!(killGain > 0.0f))
            {
                killGain = 0.0f;
                killed = true;
            }
        }

        gainL = target.gainL + (gainL - target.gainL) * gainCoef;
        gainR = target.gainR + (gainR - target.gainR) * gainCoef;
        const float shape = f * e * k;
        left[i] += gainL * l * shape;
        right[i] += gainR * r * shape;

        if (!playing || envelope.stage == 0 || killed)
        {
            stop();
            return;
        }
    }
}

} // namespace tsr
