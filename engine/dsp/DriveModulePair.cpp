/*
 * Saturates two drives' oversampled buffers in place, a stretch of up to 32 samples at a time. The
 * states of both modules are joined into four-lane locals, run through the loop and split back at
 * the end. Within a stretch the drive and level are measured first, then the normaliser is worked
 * out, the curve inputs and their antiderivatives are staged, and the curve, filters, tilt and mix
 * follow. Both modules must satisfy pairLanesAreCopies beforehand, because the write-back fills
 * lanes 2 and 3 of most records with copies of lanes 0 and 1.
 */
#include "DriveModule.h"

#include "PairLanes.h"
#include "WideLanes.h"
#include "WideLogCosh.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>

// WARMTH and DIST for two drives at once. A drive alone keeps each recursion's left and right
// on lanes 0 and 1 of four float lanes (2 and 3 hold copies, or a second filter) and its curves
// in two doubles; here the partner's left and right take lanes 2 and 3, and the curves run in
// four doubles. Every lane takes the operations the drive alone gives it, in the same order and
// the same vector form, so each side keeps its own bits. THICK, CRISP and MULTIBAND fill all four
// float lanes alone (a second filter beside the first, or a fast follower beside a slow one)
// and stay unpaired.

namespace tsr::dsp
{
namespace
{
/** Lanes 2 and 3 of one side's record beside lanes 2 and 3 of the other's. */
inline Lanes joinUpper (Lanes a, Lanes b) noexcept
{
    return __builtin_shufflevector (a, b, 2, 3, 6, 7);
}

/** Lanes 0 and 1 of each side and the same two again, as a drive alone holds them. */
inline Lanes sideA (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 0, 1, 0, 1);
}

inline Lanes sideB (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 2, 3, 2, 3);
}


// Compares bit patterns, not values: 0.0 and -0.0 count as different, while two NaNs with the same
// bits count as equal. That is the test needed where each side must keep its exact bits.
inline bool upperCopiesLower (Lanes x) noexcept
{
    const LaneMask bits = (LaneMask)x;
    return bits[0] == bits[2] && bits[1] == bits[3];
}

/** Four doubles rounded to float, each as narrow() rounds its two. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline Lanes narrowWide (WideDoubles x) noexcept
{
    return (Lanes)_mm256_cvtpd_ps ((__m256d)x);
}

/** Four floats as doubles, each as widen() takes its two. */
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline WideDoubles widenAll (Lanes x) noexcept
{
    return (WideDoubles)_mm256_cvtps_pd ((__m128)x);
}

/** Two AntiAliasedLanes as one four-lane record: side a's channels, then side b's. */
struct AntiAliasedPair
{
    WideDoubles previousInput, previousIntegral, lastMidpoint, lastCurve;
    // One bit per lane, set once that lane's lastMidpoint and lastCurve hold a computed pair. Bits
    // 0 and 1 belong to side a, bits 2 and 3 to side b.
    int known;

    TSR_WIDE_VECTORS __attribute__ ((always_inline)) static AntiAliasedPair
    join (const AntiAliasedLanes& a, const AntiAliasedLanes& b) noexcept
    {
        // The flags are packed beside the lanes: a.known = 1 and b.known = 3 give 1 | 12 = 13, and
        // split takes 13 & 3 = 1 and (13 >> 2) & 3 = 3 back out.
        return {joinLanes (a.previousInput, b.previousInput),
                joinLanes (a.previousIntegral, b.previousIntegral),
                joinLanes (a.lastMidpoint, b.lastMidpoint), joinLanes (a.lastCurve, b.lastCurve),
                (a.known & 3) | ((b.known & 3) << 2)};
    }

    TSR_WIDE_VECTORS __attribute__ ((always_inline)) void split (AntiAliasedLanes& a,
                                                                 AntiAliasedLanes& b) const noexcept
    {
        a.previousInput = lowerLanes (previousInput);
        b.previousInput = upperLanes (previousInput);
        a.previousIntegral = lowerLanes (previousIntegral);
        b.previousIntegral = upperLanes (previousIntegral);
        a.lastMidpoint = lowerLanes (lastMidpoint);
        b.lastMidpoint = upperLanes (lastMidpoint);
        a.lastCurve = lowerLanes (lastCurve);
        b.lastCurve = upperLanes (lastCurve);
        a.known = known & 3;
        b.known = (known >> 2) & 3;
    }

    /** AntiAliasedLanes::fromIntegral on four lanes. */
    template <typename Curve>
    TSR_WIDE_VECTORS __attribute__ ((always_inline)) WideDoubles
    fromIntegral (WideDoubles u, WideDoubles integral, Curve&& curve) noexcept
    {
        // The output is the curve's mean between the last input and this one: the change of the
        // antiderivative divided by the step. This is what tames the aliasing of a curve applied
        // point by point.
        const WideDoubles step = u - previousInput;
        WideDoubles y = (integral - previousIntegral) / step;
        // Clearing the sign bit gives the absolute value of each double.
        const WideDoubles size = (WideDoubles)((WideDoubleMask)step & 0x7fffffffffffffffLL);
        const WideDoubleMask steep = size > 1.0e-5;
        // A tiny step leaves the quotient with few correct digits, and a zero step makes it 0/0,
        // so those lanes take the curve at the midpoint instead. The mask has one bit per lane:
        // steep lanes 0, 1 and 3 give 11, and ~11 & 15 = 4 picks lane 2. A NaN step compares false
        // and lands here too.
        if (const int small = ~_mm256_movemask_pd ((__m256d)steep) & 15; small != 0)
            takeMidpoints (small, 0.5 * (u + previousInput), y, curve);
        // Stored only now, since both the quotient and the midpoint above need the previous
        // sample's values.
        previousInput = u;
        previousIntegral = integral;
        return y;
    }

    /** AntiAliasedLanes::hardClip on four lanes. */
    TSR_WIDE_VECTORS __attribute__ ((always_inline)) WideDoubles hardClip (WideDoubles u) noexcept
    {
        const WideDoubles a = (WideDoubles)((WideDoubleMask)u & 0x7fffffffffffffffLL);
        // The clip's antiderivative is u²/2 inside -1..1 and |u| - 0.5 outside, and the two meet
        // at 0.5 where |u| = 1. A step from 0.5 to 2 gives (1.5 - 0.125) / 1.5, about 0.917.
        const WideDoubles integral = a > 1.0 ? a - 0.5 : 0.5 * u * u;
        return fromIntegral (u, integral, [] (double v) { return std::clamp (v, -1.0, 1.0); });
    }

    // Kept to the lanes that need it, one scalar curve call each. A held input, such as silence,
    // repeats its midpoint, so the stored result is used again and the curve is not called.
    template <typename Curve>
    TSR_WIDE_VECTORS void takeMidpoints (int lanes, WideDoubles midpoint, WideDoubles& y,
                                         Curve&& curve) noexcept
    {
        const WideDoubleMask same = (WideDoubleMask)midpoint == (WideDoubleMask)lastMidpoint;
        for (int lane = 0; lane < 4; ++lane)
            if ((lanes >> lane) & 1)
            {
                // The known bit keeps a lane from matching a midpoint for which no curve value has
                // been stored yet.
                if (!((known >> lane) & 1) || same[lane] == 0)
                {
                    lastMidpoint[lane] = midpoint[lane];
                    lastCurve[lane] = curve (midpoint[lane]);
                    known |= 1 << lane;
                }
                y[lane] = lastCurve[lane];
            }
    }
};

/** One sample of both sides between a model's input half and its output half: the curve's
    input and antiderivative, DIST's hard clip's input and the normaliser. */
struct PairStaged
{
    // clipIn is written for DIST alone; WARMTH leaves it as it was and does not read it.
    WideDoubles in, integral, clipIn;
    Lanes n;
};

constexpr int warmthModel = 0;
constexpr int distModel = 3;
} // namespace

// Checks the records common to both models first, then those of the given model; a model other
// than DIST gets WARMTH's list. shelfAndBell is left out because its upper lanes hold a second
// filter and the pair carries that record whole.
bool DriveModule::pairLanesAreCopies (int model) const noexcept
{
    const auto& c = channels;
    for (const Lanes x : {c.meanSquare, c.normaliser, c.dcBlocker.x1, c.dcBlocker.y1, c.tiltSplit.state})
        if (!upperCopiesLower (x))
            return false;
    if (model == distModel)
        return upperCopiesLower (c.distSplit.state) && upperCopiesLower (c.distLimit.state);
    for (const Lanes x : {c.preShelf.ic1eq, c.preShelf.ic2eq, c.warmthLevel.value, c.warmthSmooth})
        if (!upperCopiesLower (x))
            return false;
    return true;
}

// Both sides must run at one rate: the gain stage's cutoffs use this module's oversampledRate, and
// the DC blocker is taken from this side. The gain vectors must cover total / 4 frames, rounded
// up.
template <int model>
TSR_WIDE_VECTORS __attribute__ ((always_inline)) inline void
DriveModule::saturatePairAs (DriveModule& partner, float* const* upA, float* const* upB, int total, float WA,
                             float WB, const BlockSettings& a, const BlockSettings& b) noexcept
{
    Channels& ca = channels;
    Channels& cb = partner.channels;

    // The records on four lanes: side a's left and right, then side b's. The de-emphasis shelf
    // and the bell a sample behind it stay one record per side, as each side holds them: run as
    // a shelf record beside a bell record, the compiler fuses the bell's steps in another way
    // than the shelf's, and the bell's last bits turn.
    SvfLanes preShelf = SvfQuad (ca.preShelf, cb.preShelf);
    SvfLanes shelfAndBellA = ca.shelfAndBell, shelfAndBellB = cb.shelfAndBell;
    AntiAliasedPair warmth = AntiAliasedPair::join (ca.warmth, cb.warmth);
    AntiAliasedPair distHard = AntiAliasedPair::join (ca.distHard, cb.distHard);
    AntiAliasedPair distSoft = AntiAliasedPair::join (ca.distSoft, cb.distSoft);
    OnePoleLanes distSplit{joinPairs (ca.distSplit.gain, cb.distSplit.gain),
                           joinPairs (ca.distSplit.state, cb.distSplit.state)};
    OnePoleLanes distLimit{joinPairs (ca.distLimit.gain, cb.distLimit.gain),
                           joinPairs (ca.distLimit.state, cb.distLimit.state)};
    FollowerLanes level{joinPairs (ca.warmthLevel.value, cb.warmthLevel.value)};
    Lanes smooth = joinPairs (ca.warmthSmooth, cb.warmthSmooth);
    Lanes meanSquare = joinPairs (ca.meanSquare, cb.meanSquare);
    Lanes normaliser = joinPairs (ca.normaliser, cb.normaliser);
    // Side a's record is copied whole and only its two state values are joined, so anything else
    // it holds serves both sides.
    DcBlockerLanes dcBlocker = ca.dcBlocker;
    dcBlocker.x1 = joinPairs (ca.dcBlocker.x1, cb.dcBlocker.x1);
    dcBlocker.y1 = joinPairs (ca.dcBlocker.y1, cb.dcBlocker.y1);
    OnePoleLanes tiltSplit{joinPairs (ca.tiltSplit.gain, cb.tiltSplit.gain),
                           joinPairs (ca.tiltSplit.state, cb.tiltSplit.state)};
    // The smoothers advance on local copies, one step per oversampled sample, and are stored back
    // at the end so that the next block carries on from there.
    auto driveA = drive, driveB = partner.drive;

    const auto both = [] (float x, float y) { return Lanes{x, x, y, y}; };
    const Lanes meanSquareShare = both (this->meanSquareShare, partner.meanSquareShare);
    const Lanes attack = both (warmthAttack, partner.warmthAttack);
    const Lanes release = both (warmthRelease, partner.warmthRelease);
    const Lanes highTilt = both (a.highTilt, b.highTilt);
    const Lanes lowTilt = both (a.lowTilt, b.lowTilt);
    // Response 1 gives exponent 0 and so a normaliser of 1, which leaves the level alone; response
    // 0 gives exponent 1 and full levelling.
    const float exponentA = 1.0f - a.response, exponentB = 1.0f - b.response;

    const Lanes* const dryA = dryGain.data();
    const Lanes* const wetA = wetGain.data();
    const Lanes* const dryB = partner.dryGain.data();
    const Lanes* const wetB = partner.wetGain.data();
    // Reads the buffers that finish overwrites. This works because gauge and feed run a stretch
    // ahead of the writes, and finish reads its own sample before storing over it.
    const auto input = [&](int i) TSR_WIDE_VECTORS __attribute__ ((always_inline))
    {
        return Lanes{upA[0][i], upA[1][i], upB[0][i], upB[1][i]};
    };
    const auto finish = [&](int i, Lanes y) TSR_WIDE_VECTORS __attribute__ ((always_inline))
    {
        const Lanes x = input (i);
        // Splits the signal into a low part and the rest, weights each by its tilt and adds them
        // again; with both tilts at 1 the signal comes back apart from rounding.
        const Lanes lp = tiltSplit.lowPass (y);
        y = (y - lp) * highTilt + lp * lowTilt;
        // Four oversampled samples share one base-rate frame of gains: samples 4 to 7 use frame 1.
        const auto frame = (size_t)(i >> 2);
        const Lanes out = x * joinPairs (dryA[frame], dryB[frame]) + y * joinPairs (wetA[frame], wetB[frame]);
        upA[0][i] = out[0];
        upA[1][i] = out[1];
        upB[0][i] = out[2];
        upB[1][i] = out[3];
    };
    // The shelf's outputs and the normaliser of the sample before, held over for the bell, which
    // works one sample late. They carry across stretch borders.
    Lanes shelvedA{}, shelvedB{}, shelvedN{};

    // The same four steps per stretch as a drive alone takes, the next stretch's first two
    // inside this one's passes.
    std::array<std::array<PairStaged, stretchLength>, 2> staged;
    // One set is enough for drives and normalisers, while staged needs two: feed has used this
    // stretch's values before gauge writes the next one's, but the second pass still reads this
    // stretch's stages while feed fills the next.
    std::array<Lanes, stretchLength> drives;
    // Holds one entry per 16 samples: first the mean square from gauge, then the normaliser that
    // normalise puts in its place.
    std::array<Lanes, stretchLength / 16> normalisers;
    std::array<Lanes, stretchLength> curved;
    // Must see each sample once and in order, since it advances both drive smoothers and the
    // running mean square.
    const auto gauge = [&](int start, int k) TSR_WIDE_VECTORS __attribute__ ((always_inline))
    {
        const int i = start + k;
        drives[(size_t)k] = both (driveA.next (WA), driveB.next (WB));
        const Lanes x = input (i);
        meanSquare += (x * x - meanSquare) * meanSquareShare;
        if (k % 16 == 0)
            normalisers[(size_t)(k / 16)] = meanSquare;
    };
    const auto normalise = [&](int count) TSR_WIDE_VECTORS __attribute__ ((always_inline))
    {
        // Rounds up, so a short last group still gets its normaliser: 20 samples make two entries,
        // matching the k % 16 == 0 captures in gauge.
        for (int j = 0; j * 16 < count; ++j)
        {
            // The root of the mean square times √2 is the peak of a sine. A sine of amplitude 0.5
            // has mean square 0.125 and level 0.5, so the ratio is 0.5, which at exponent 1 brings
            // its peak to 0.25. The floor of 0.001 keeps silence from dividing by zero; its ratio
            // of 250 is then clamped to 8.
            const Lanes level = maxLanes (sqrtLanes (normalisers[(size_t)j]) * 1.4142135f, 0.001f);
            const Lanes ratio = 0.25f / level;
            normaliser = Lanes{std::clamp (std::pow (ratio[0], exponentA), 0.125f, 8.0f),
                               std::clamp (std::pow (ratio[1], exponentA), 0.125f, 8.0f),
                               std::clamp (std::pow (ratio[2], exponentB), 0.125f, 8.0f),
                               std::clamp (std::pow (ratio[3], exponentB), 0.125f, 8.0f)};
            normalisers[(size_t)j] = normaliser;
        }
        if constexpr (model == distModel)
        {
            // Each side's gain stage narrows with its own drive, as it does alone.
            const double rate = oversampledRate;
            // Set once per stretch from the drive at its first sample; lane 0 speaks for side a
            // and lane 2 for side b. A drive of 10 asks for 300000 / 10 = 30000 before the limit
            // is applied.
            ca.distLimit.setCutoff (gainStageBandLimit (300000.0 / (double)drives[0][0], rate), rate);
            cb.distLimit.setCutoff (gainStageBandLimit (300000.0 / (double)drives[0][2], rate), rate);
            // The four-lane filter has its own copy of the gains, so it would keep the old cutoff
            // without this. The sides' own records already hold the new gain, which is why only
            // the state is copied back at the end.
            distLimit.gain = joinPairs (ca.distLimit.gain, cb.distLimit.gain);
        }
    };
    const auto feed = [&](int start, int k, PairStaged* stretch) TSR_WIDE_VECTORS
        __attribute__ ((always_inline))
    {
        const Lanes n = normalisers[(size_t)(k / 16)];
        PairStaged& s = stretch[k];
        s.n = n;
        const Lanes x = input (start + k);
        const Lanes D = drives[(size_t)k];
        // The small offset makes the curve uneven about zero; stageOut takes its resting value off
        // again.
        if constexpr (model == warmthModel)
            s.in = widenAll (preShelf.tick (x) * D * n + 0.012f);
        else
        {
            const Lanes low = distSplit.lowPass (x);
            // Equals (low + 4D (x - low)) n: the low part keeps unit gain and only the rest is
            // driven. With D = 2 the lows pass at 1 and the rest at 8, before the normaliser.
            const Lanes g = (x + (4.0f * D - 1.0f) * (x - low)) * n;
            const WideDoubles v = widenAll (distLimit.lowPass (g));
            s.in = 1.25 * v + 0.055;
            s.clipIn = v;
        }
    };
    const auto integrateAll = [&](int count, PairStaged* stretch) TSR_WIDE_VECTORS
        __attribute__ ((always_inline))
    {
        // ln cosh is the antiderivative of tanh. It depends on nothing but the staged input, so a
        // whole stretch can be done in one loop without carrying state.
        for (int k = 0; k < count; ++k)
            stretch[k].integral = logCoshWide (stretch[k].in);
    };
    const auto stageOut = [&](const PairStaged& s) TSR_WIDE_VECTORS __attribute__ ((always_inline))
    {
        if constexpr (model == distModel)
        {
            const WideDoubles clipped = distHard.hardClip (s.clipIn);
            // Three parts hard clip to one part tanh. 0.054944605 is close to tanh (0.055), so the
            // offset added in feed cancels at rest, and dividing by the normaliser gives the
            // signal its level back.
            const WideDoubles soft = distSoft.fromIntegral (s.in, s.integral, AntiAliasedCurve::tanhCurve);
            return dcBlocker.process (narrowWide (0.75 * clipped + 0.25 * (soft - 0.054944605))) / s.n;
        }
        const Lanes v = narrowWide (warmth.fromIntegral (s.in, s.integral, AntiAliasedCurve::tanhCurve)) -
                        0.011999424f; // tanh (0.012): no offset at rest
        const Lanes env = level.follow (absLanes (v), attack, release);
        // A one-pole low-pass that closes as the level rises: the coefficient is 1 at silence,
        // passing v straight through, and falls to 0.65 once the envelope reaches 1.
        smooth += (1.0f - 0.35f * minLanes (env, 1.0f)) * (v - smooth);
        return smooth;
    };

    // Prepares the first stretch, because the loop below only ever prepares the one after its own.
    // With no samples this must be skipped, as normalise would read a drive that was not set.
    if (total > 0)
    {
        const int count = std::min (stretchLength, total);
        for (int k = 0; k < count; ++k)
            gauge (0, k);
        normalise (count);
        for (int k = 0; k < count; ++k)
            feed (0, k, staged[0].data());
        integrateAll (count, staged[0].data());
    }
    for (int start = 0, buffer = 0; start < total; start += stretchLength, buffer ^= 1)
    {
        const int count = std::min (stretchLength, total - start);
        const int next = start + stretchLength;
        // Zero or less means no stretch follows. With 80 samples the stretches hold 32, 32 and 16,
        // and nextCount runs 32, 16, 0; the clamp turns the last 80 - 96 into 0.
        const int nextCount = std::clamp (total - next, 0, stretchLength);
        PairStaged* const stretch = staged[(size_t)buffer].data();
        PairStaged* const ahead = staged[(size_t)(buffer ^ 1)].data();

        // First pass: curves for this stretch, measurement for the next. The two share no state,
        // so running them in one loop changes no result.
        for (int k = 0; k < count; ++k)
        {
            curved[(size_t)k] = stageOut (stretch[k]);
            if (k < nextCount)
                gauge (next, k);
        }
        // Has to sit between the passes: it needs the next stretch's measurements complete, and
        // feed needs its normalisers and the new DIST cutoff.
        if (nextCount > 0)
            normalise (nextCount);
        for (int k = 0; k < count; ++k)
        {
            const int i = start + k;
            const Lanes y = curved[(size_t)k];
            if constexpr (model == warmthModel)
            {
                // Lanes 0 and 1 take this sample's curve output into the shelf, lanes 2 and 3 the
                // shelf's last output into the bell. Side b's input picks lanes 2 and 3 of y for
                // the same places.
                const Lanes inA = __builtin_shufflevector (y, shelvedA, 0, 1, 4, 5);
                const Lanes inB = __builtin_shufflevector (y, shelvedB, 2, 3, 4, 5);
                // The block's first sample has no earlier shelf output for the bell, so only the
                // shelf runs. The bell makes up its missing step after the loop, and no state is
                // left half a sample apart between blocks.
                if (i == 0)
                {
                    shelvedA = sideA (shelfAndBellA.tickLowerOnly (inA));
                    shelvedB = sideA (shelfAndBellB.tickLowerOnly (inB));
                }
                else
                {
                    const Lanes bothA = shelfAndBellA.tick (inA);
                    const Lanes bothB = shelfAndBellB.tick (inB);
                    shelvedA = sideA (bothA);
                    // sideA is right for side b as well: each shelfAndBell record holds its own
                    // side's shelf outputs on lanes 0 and 1.
                    shelvedB = sideA (bothB);
                    // The bell's output belongs to the sample before, so it is finished at i - 1
                    // and divided by that sample's normaliser; shelvedN may move on only after
                    // this.
                    finish (i - 1, dcBlocker.process (joinUpper (bothA, bothB)) / shelvedN);
                }
                shelvedN = stretch[k].n;
            }
            else
            {
                finish (i, y);
            }
            if (k < nextCount)
                feed (next, k, ahead);
        }
        if (nextCount > 0)
            integrateAll (nextCount, ahead);
    }
    // The last sample's shelf output still has to pass the bell. Only the upper lanes tick, since
    // the shelf has already taken every sample.
    if (model == warmthModel && total > 0)
        finish (total - 1, dcBlocker.process (joinUpper (shelfAndBellA.tickUpperOnly (shelvedA),
                                                         shelfAndBellB.tickUpperOnly (shelvedB))) /
                               shelvedN);

    // Each side's records back as a drive alone holds them.
    for (int side = 0; side < 2; ++side)
    {
        // Each side's two lanes are written twice, restoring the copies that pairLanesAreCopies
        // looks for and that a drive running alone expects.
        Channels& c = side == 0 ? ca : cb;
        const auto own = side == 0 ? sideA : sideB;
        c.preShelf.ic1eq = own (preShelf.ic1eq);
        c.preShelf.ic2eq = own (preShelf.ic2eq);
        c.warmthLevel.value = own (level.value);
        c.warmthSmooth = own (smooth);
        c.meanSquare = own (meanSquare);
        c.normaliser = own (normaliser);
        c.dcBlocker.x1 = own (dcBlocker.x1);
        c.dcBlocker.y1 = own (dcBlocker.y1);
        c.tiltSplit.state = own (tiltSplit.state);
        c.distSplit.state = own (distSplit.state);
        c.distLimit.state = own (distLimit.state);
    }
    ca.shelfAndBell = shelfAndBellA;
    cb.shelfAndBell = shelfAndBellB;
    warmth.split (ca.warmth, cb.warmth);
    distHard.split (ca.distHard, cb.distHard);
    distSoft.split (ca.distSoft, cb.distSoft);
    drive = driveA;
    partner.drive = driveB;
}

// The shared body is always inlined, so it is compiled under this wrapper's vector target. The
// fused twin below repeats it with FMA, whose single rounding can change the last bits; the form
// must therefore match the one each drive would use alone.
template <int model>
void DriveModule::saturatePairWide (DriveModule& partner, float* const* upA, float* const* upB, int total,
                                    float WA, float WB, const BlockSettings& a,
                                    const BlockSettings& b) noexcept
{
    saturatePairAs<model> (partner, upA, upB, total, WA, WB, a, b);
}

template <int model>
void DriveModule::saturatePairFused (DriveModule& partner, float* const* upA, float* const* upB, int total,
                                     float WA, float WB, const BlockSettings& a,
                                     const BlockSettings& b) noexcept
{
    saturatePairAs<model> (partner, upA, upB, total, WA, WB, a, b);
}

// The template bodies are in this source file, so these instantiations provide the code that other
// source files link to. A further paired model needs its own two here.
template void DriveModule::saturatePairWide<warmthModel> (DriveModule&, float* const*, float* const*, int,
                                                          float, float, const BlockSettings&,
                                                          const BlockSettings&) noexcept;
template void DriveModule::saturatePairFused<warmthModel> (DriveModule&, float* const*, float* const*, int,
                                                           float, float, const BlockSettings&,
                                                           const BlockSettings&) noexcept;
template void DriveModule::saturatePairWide<distModel> (DriveModule&, float* const*, float* const*, int,
                                                        float, float, const BlockSettings&,
                                                        const BlockSettings&) noexcept;
template void DriveModule::saturatePairFused<distModel> (DriveModule&, float* const*, float* const*, int,
                                                         float, float, const BlockSettings&,
                                                         const BlockSettings&) noexcept;

} // namespace tsr::dsp
