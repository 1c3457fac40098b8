// The voice's grain stretcher: a read head moves through the sample at the stretch speed
// while up to four overlapping grains replay the material under it at the pitch ratio.

#include "Voice.h"

#include "engine/dsp/DspMath.h"
#include "engine/dsp/FxModule.h"
#include "engine/dsp/FxParamRead.h"

#include <numbers>

namespace tsr
{

namespace
{
constexpr int grainRow = dsp::padParamRow ("grain");
constexpr int clean = 0, lofi = 2;
// Stands for no limit in either direction, yet stays finite so that sums with it remain ordinary
// numbers.
constexpr double far = 1.0e30;

/** Grain lengths in seconds for TIGHT, BALANCED and SMOOTH; the lo-fi converter's grains
    are shorter, which gives it its stutter. */
constexpr double grainSeconds[3] = {0.03, 0.06, 0.11};
// Each is 0.35 times the length above it, such as 0.06 × 0.35 = 0.021.
constexpr double lofiGrainSeconds[3] = {0.0105, 0.021, 0.0385};

// Rises from 0 to 1 for x from 0 to 1. The values at x and 1 - x add up to 1, so two grains
// crossfading over the same length keep a constant total weight.
float squaredSine (float x) noexcept
{
    const float s = std::sin (x * (float)(std::numbers::pi / 2.0));
    return s * s;
}
} // namespace

// Reads the engine, direction, loop, position and target pitch, so those must be set first. The
// flags and sizes come before startGrain, whose end limit depends on transientSync.
void Voice::setUpStretch (const float* params) noexcept
{
    const int c = std::clamp ((int)std::lround (dsp::finiteParam (params, grainRow)), 0, 2);
    const double r = sampleRate;
    if (engine == lofi)
    {
        // At 44100 Hz, BALANCED gives a grain of 926 frames, a fade of 44 and a hop of 882, so
        // grains mostly play alone with a brief crossfade.
        grainSize = std::max (64, (int)std::floor (r * lofiGrainSeconds[c]));
        grainFade = std::max (8, (int)std::floor (0.001 * r));
        hop = grainSize - grainFade;
    }
    else
    {
        grainSize = std::max (64, (int)std::floor (r * grainSeconds[c]));
        // CLEAN fades for half the grain, so one crossfade follows straight on another: 2646
        // frames at 44100 Hz BALANCED give a fade and a hop of 1323. VINTAGE fades for 396 and
        // hops 2250.
        grainFade = engine == clean ? grainSize / 2 : std::max (16, (int)std::floor (0.15 * grainSize));
        hop = engine == clean ? grainSize / 2 : grainSize - grainFade;
    }
    // Only clean forward playback aligns grains and restarts them on transients: backwards
    // there is nothing ahead to align with, and the coloured engines are meant to stutter.
    sineFades = engine == clean;
    similaritySearch = engine == clean && !reverse;
    transientSync = engine == clean && !reverse && c != 2;

    readPos = position;
    sourceEnded = false;
    currentPitch = target.pitch;
    // The extra frame counts a transient right at the start as passed, so the first grain is not
    // restarted at once.
    transientIndex = transientsUpTo (readPos + 1.0);
    startGrain (readPos, 1, false);
    hopCountdown = hop;
}

// Counts the transients at or before x, which is also the index of the next one; the list must be
// sorted. With 100, 500 and 900, x = 500 gives 2. The clamp keeps the conversion to int in range.
int Voice::transientsUpTo (double x) const noexcept
{
    const auto& transients = asset->transients;
    const auto frame = (int)std::clamp (x, -2.0e9, 2.0e9);
    return (int)(std::upper_bound (transients.begin(), transients.end(), frame) - transients.begin());
}

// The source frame a forward grain starting at x must not play past: the next transient or the
// region's end, whichever is nearer. A looping voice has no region end to respect.
double Voice::grainEndLimit (double x) const noexcept
{
    double limit = loops() ? far : (double)regionEnd;
    if (transientSync)
    {
        const auto& transients = asset->transients;
        // Skips transients close to the start, so a grain is not cut short by the one it begins
        // on. With a click length of 32 and x = 1000, the first that counts is at 1065.
        const auto after = (int)std::clamp (x + 2.0 * clickLength, -2.0e9, 2.0e9);
        const auto next = std::upper_bound (transients.begin(), transients.end(), after);
        if (next != transients.end())
            limit = std::min ((double)*next, limit);
    }
    return limit;
}

void Voice::fadeOutGrains (int fade) noexcept
{
    for (auto& grain : grains)
    {
        // A grain already fading keeps its own fade; restarting it would make its level jump back
        // up.
        if (grain.active && grain.fadeOutStart < 0)
        {
            grain.fadeOutStart = grain.age;
            grain.fadeOutLength = fade;
        }
    }
}

// Fades the sounding grains out over the same length as the new one fades in, which makes the
// weights complementary. Afterwards the new grain is the one without a fade-out.
void Voice::startGrain (double x, int fade, bool atTransient) noexcept
{
    fade = std::max (fade, 1);
    fadeOutGrains (fade);

    auto chosen = std::find_if (grains.begin(), grains.end(), [] (const Grain& g) { return !g.active; });
    if (chosen == grains.end())
    {
        // All four sound: replace the one furthest through its fade-out.
        chosen = grains.begin();
        for (auto g = grains.begin() + 1; g != grains.end(); ++g)
        {
            // Compares the two fractions by cross-multiplying, in 64 bits to avoid overflow. For
            // 20 of 32 against 300 of 1323, 20 × 1323 = 26460 beats 300 × 32 = 9600, so the first
            // is replaced.
            const auto through = (std::int64_t) (g->age - g->fadeOutStart) * chosen->fadeOutLength;
            const auto best = (std::int64_t) (chosen->age - chosen->fadeOutStart) * g->fadeOutLength;
            if (through > best)
                chosen = g;
        }
    }

    auto& grain = *chosen;
    grain.active = true;
    grain.grainPos = x;
    grain.age = 0;
    grain.fadeInLength = fade;
    grain.fadeOutStart = -1;
    grain.fadeOutLength = 1;
    grain.grainEnd = direction <= 0 ? -far : grainEndLimit (atTransient ? x + clickLength : x);
}

// Shifts u so the new grain's waveform lines up with the youngest one's during their crossfade. A
// pass whose search would leave the data is skipped, and offsets beyond limit are passed over; if
// none fits, u stays as that pass found it.
double Voice::alignToGrain (const Grain& youngest, double u, double limit) const noexcept
{
    const double absPitch = std::abs (currentPitch);
    const double overlap = grainFade * absPitch;

    // Coarse: the offset, in steps of four frames, where the quarter-rate envelope under the
    // new grain best continues what the youngest grain is playing.
    const auto& envelopeData = asset->quarterEnvelope;
    const auto size = (std::ptrdiff_t)envelopeData.size();
    // Both are in envelope entries of four frames. An overlap and hop of 1323 at pitch 1 give a
    // window of 128 and a reach of 96, or 384 frames either way.
    const int window = std::clamp ((int)std::floor (overlap / 4.0), 16, 128);
    const int reach = std::clamp ((int)std::floor (hop * absPitch / 8.0), 8, 96);
    const auto a = (std::ptrdiff_t)std::floor (youngest.grainPos / 4.0);
    const auto b = (std::ptrdiff_t)std::floor (u / 4.0);
    if (a >= 0 && a + window < size && b - reach >= 0 && b + reach + 1 + window < size)
    {
        const float* e = envelopeData.data();
        double energy = 0.0;
        for (int i = 0; i < window; ++i)
            energy += (double)e[b - reach + i] * e[b - reach + i];

        double best = -1.0e30;
        int bestOffset = 0;
        for (int k = -reach; k <= reach; ++k)
        {
            if (k > -reach)
            {
                // Slides the energy sum along by one entry instead of adding it up afresh. This
                // must precede the limit test, or a skipped offset would leave the sum out of
                // step.
                const double added = e[b + k + window - 1], removed = e[b + k - 1];
                energy += added * added - removed * removed;
            }
            if (4.0 * k + u > limit)
                continue;
            double correlation = 0.0;
            for (int i = 0; i < window; ++i)
                correlation += (double)e[b + k + i] * e[a + i];
            // Dividing by the candidate's energy stops loud passages winning by level alone. The
            // running sum can round below zero, hence the max, and the small constant avoids
            // dividing by zero on silence.
            const double c = correlation / std::sqrt (std::max (energy, 0.0) + 1.0e-9);
            if (c > best)
            {
                best = c;
                bestOffset = k;
            }
        }
        u += 4.0 * bestOffset;
    }

    // Fine: the best of nine whole-frame offsets on the full-rate channel sum, keeping the
    // youngest grain's fractional phase.
    const float* first = asset->channelData (0);
    const float* second = asset->channelData (1);
    const auto sum = [first, second] (std::ptrdiff_t k) { return (double)first[k] + (double)second[k]; };
    const int n = std::clamp ((int)std::floor (overlap / 2.0), 32, 256);
    const auto a3 = (std::ptrdiff_t)std::floor (youngest.grainPos);
    const double fraction = youngest.grainPos - (double)a3;
    const auto f = (std::ptrdiff_t)std::floor (u);
    const std::ptrdiff_t length = asset->length;
    if (a3 >= 0 && a3 + n < length && f - 4 >= 0 && f + n + 4 < length)
    {
        double best = -1.0e30;
        int bestOffset = 0;
        bool evaluated = false;
        for (int l = -4; l <= 4; ++l)
        {
            if ((double)(f + l) + fraction > limit)
                continue;
            double correlation = 0.0, energy = 0.0;
            for (int m = 0; m < n; ++m)
            {
                const double s = sum (f + l + m);
                correlation += s * sum (a3 + m);
                energy += s * s;
            }
            const double c = correlation / std::sqrt (energy + 1.0e-9);
            if (c > best)
            {
                best = c;
                bestOffset = l;
            }
            evaluated = true;
        }
        if (evaluated)
            u = (double)(f + bestOffset) + fraction;
    }
    return u;
}

// Moves the read head, starts grains that are due, then mixes those sounding. Returns false once
// the source has ended and no grain sounds, which lets the last fades finish.
bool Voice::stretchFrame (float& left, float& right) noexcept
{
    currentPitch = pitch;
    const double before = readPos;
    const int directionBefore = direction;

    if (!sourceEnded && !advance (speed))
    {
        // Grains already in a longer fade are cut to a click length too, so the voice ends
        // a click length after its source; the region fade-out has silenced it by now.
        sourceEnded = true;
        for (auto& grain : grains)
            if (grain.fadeOutStart >= 0 &&
                grain.fadeOutLength - (grain.age - grain.fadeOutStart) > clickLength)
                grain.fadeOutStart = -1;
        fadeOutGrains (clickLength);
    }
    // A jump of more than two steps means the loop wrapped. The index is looked up again, or
    // transients inside the loop would not trigger on the next pass.
    if (std::abs (readPos - before) > 2.0 * speed || direction != directionBefore)
        transientIndex = transientsUpTo (readPos);

    if (!sourceEnded)
    {
        const auto& transients = asset->transients;
        if (transientSync && direction > 0)
        {
            while (transientIndex < (int)transients.size() && transients[(size_t)transientIndex] <= readPos)
            {
                const int t = transients[(size_t)transientIndex++];
                // Start a little before the transient so its attack is not faded in.
                if (regionStart + clickLength < t && t < regionEnd - clickLength)
                {
                    startGrain (t - 0.25 * clickLength * currentPitch, clickLength, true);
                    // Restarts the count so that a regular grain does not soon fade out the one
                    // carrying the attack.
                    hopCountdown = hop;
                }
            }
        }

        // Counts output frames, so the grain rate does not depend on the stretch speed.
        if (--hopCountdown <= 0)
        {
            hopCountdown = hop;
            double u = readPos, limit = far;
            if (direction > 0)
            {
                // A grain must have room to play before the next transient or the end.
                limit = grainEndLimit (u) - std::abs (currentPitch) * (clickLength + grainSize);
                // With an end limit of 100000, pitch 1, click length 32 and grain size 2646, limit
                // is 97322, and a head at 99000 starts its grain there. A region too short for
                // this starts it at regionStart.
                if (u > limit)
                    u = std::max ((double)regionStart, limit);
            }
            if (similaritySearch)
            {
                const Grain* youngest = nullptr;
                for (const auto& grain : grains)
                    if (grain.active && grain.fadeOutStart < 0 &&
                        (youngest == nullptr || grain.age < youngest->age))
                        youngest = &grain;
                if (youngest != nullptr)
                    u = alignToGrain (*youngest, u, limit);
            }
            startGrain (u, grainFade, false);
        }
    }

    float sumL = 0.0f, sumR = 0.0f;
    bool sounded = false;
    for (auto& grain : grains)
    {
        if (!grain.active)
            continue;

        float w = 1.0f;
        if (grain.age < grain.fadeInLength)
        {
            // The half frame samples the fade mid-frame, so fade-in and fade-out weights still
            // mirror each other.
            w = ((float)grain.age + 0.5f) / (float)grain.fadeInLength;
            if (sineFades)
                w = squaredSine (w);
        }
        if (grain.fadeOutStart >= 0)
        {
            const float q = ((float)(grain.age - grain.fadeOutStart) + 0.5f) / (float)grain.fadeOutLength;
            // Reached after exactly fadeOutLength frames: for 32, the last one sounds at 31.5 /
            // 32.
            if (q >= 1.0f)
            {
                grain.active = false;
                continue;
            }
            w *= sineFades ? squaredSine (1.0f - q) : 1.0f - q;
        }
        else if (direction > 0 && grain.grainPos >= grain.grainEnd - clickLength * currentPitch)
        {
            // Begins a click length of output frames ahead of grainEnd, so the grain is silent by
            // the time it arrives. This frame keeps the weight worked out above.
            grain.fadeOutStart = grain.age;
            grain.fadeOutLength = clickLength;
        }

        float l = 0.0f, r = 0.0f;
        const double x = target.levelScale * grain.grainPos;
        const double whole = std::floor (x);
        // Hermite reads one frame before and two after, so this relies on the level data being
        // readable 31 frames beyond either end. Further out the grain is silent but still ages.
        if (whole >= -30.0 && whole + 2.0 < levelFrames + 31.0)
        {
            const auto k = (std::ptrdiff_t)whole;
            const auto t = (float)(x - whole);
            l = dsp::hermite4 (levelLeft[k - 1], levelLeft[k], levelLeft[k + 1], levelLeft[k + 2], t);
            r = stereo ? dsp::hermite4 (levelRight[k - 1], levelRight[k], levelRight[k + 1],
                                        levelRight[k + 2], t)
                       : l;
            if (engine != clean)
            {
                const float steps = engine == lofi ? lofiSteps : vintageSteps;
                l = quantise (l, steps);
                r = quantise (r, steps);
            }
        }

        ++grain.age;
        // Grains share the voice's direction, so a ping-pong turn reverses those already sounding
        // too.
        grain.grainPos += direction * currentPitch;
        sumL += l * w;
        sumR += r * w;
        sounded = true;
    }

    left = sumL;
    right = sumR;
    // Counts source frames at the read speed, not the pitch, as the region fade-in is measured
    // along the sample.
    travelled += speed;
    return !sourceEnded || sounded;
}

} // namespace tsr
