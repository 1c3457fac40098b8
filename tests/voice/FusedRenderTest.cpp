#include "VoiceTestSupport.h"

#include "engine/dsp/SincTables.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// The CLEAN voice's loop compiled with FMA rounds differently from its other forms: a voice
// rendered both ways must stay within the bound stated below, sound for the same frames and
// end on the same frame.
namespace tsr::test::voice
{
namespace
{
using dsp::SincTables;

// Where the fused loop rounds differently, per output frame, for a source whose samples stay
// within D and gains of at most G. T is the absolute sum of a read's blended taps, u = 2^-24:
//   - the blend of two neighbouring phases, a + (b − a)·w, rounds once instead of twice:
//     each tap moves by at most 3u of the larger of its two phases' taps, so the read by 3u·T·D;
//   - the dot product: every term passes through nine roundings in either form (the product
//     and six running sums, or six fused ones, then three pairwise sums), so each form lies
//     within 9u·T·D of the exact sum and the two within 18u·T·D of each other;
//   - the seam crossfade l + (l2 − l)·w and the gain, shape and mix products: 5u·T·D·G.
// Together at most 26u·T·D·G. While a gain moves, its one-pole step t + (g − t)·c rounds
// differently too (at most 5u·G a step) and carries what it rounded on with weight c, which
// adds at most 5u·G·D / (1 − c). While the pitch holds, positions and the envelope's stages
// come out alike in both forms, so the voice reads the same frames and ends on the same frame
// (a glide's one-pole step rounds differently too, moving the position by parts in 10^16).
constexpr double readRoundings = 26.0;
// Over every pair of neighbouring phases of every table, the largest sum of the larger of each
// tap's two magnitudes (about 2.20, at the narrowest tables): it bounds T for any blend.
constexpr double tapSumBound = 2.25;
constexpr double unit = 1.0 / 16777216.0; // 2^-24
// The gain's one-pole coefficient at 48 kHz (3 ms).
const double gainPole = std::exp (-1.0 / (0.003 * engineRate));

double statedBound (bool gainMoves)
{
    return (readRoundings * tapSumBound + (gainMoves ? 5.0 / (1.0 - gainPole) : 0.0)) * unit;
}

TEST (VoiceFusedForm, TheTapSumsStayWhereTheBoundAssumes)
{
    const auto& tables = SincTables::get();
    double largest = 0.0;
    for (int t = 0; t < SincTables::numTables; ++t)
        for (int g = 0; g + 1 < SincTables::numPhases; ++g)
        {
            const float* lower = tables.phase (t, g);
            const float* upper = tables.phase (t, g + 1);
            double sum = 0.0;
            for (int i = 0; i < SincTables::numTaps; ++i)
                sum += std::max (std::abs ((double)lower[i]), std::abs ((double)upper[i]));
            largest = std::max (largest, sum);
        }
    EXPECT_LE (largest, tapSumBound);
}

constexpr float peak = 0.9f;

/** Two sines and a chirp, different on each channel, never beyond the peak. */
SampleAsset::Ptr sourceAsset (int channels)
{
    return makeAsset (9000, channels, 44100.0,
                      [] (int channel, int i)
                      {
                          return peak * (0.5f * (float)std::sin (0.0173 * i * (1 + channel)) +
                                         0.3f * (float)std::sin (0.91 * i) +
                                         0.2f * (float)std::sin (2.71 * i + 0.0004 * i * i));
                      });
}

struct Case
{
    int channels;
    float tune;
    float loopMode; // 0 OFF, 1 FWD (crossfading at the seam), 2 PING-PONG
    float reverse;
    float volumeTo; // dB at the end, moving from 0 dB over the render: gains of at most 1
    int noteOff;    // frame of the note-off, −1 for none
};

constexpr Case cases[]{
    {1, -36.0f, 1.0f, 0.0f, 0.0f, -1},   {2, -36.0f, 2.0f, 1.0f, 0.0f, -1},
    {2, -19.0f, 1.0f, 0.0f, 0.0f, 5000}, {1, -7.0f, 1.0f, 1.0f, 0.0f, -1},
    {2, 0.0f, 2.0f, 0.0f, 0.0f, -1},     {2, 0.0f, 0.0f, 0.0f, 0.0f, -1},
    {1, 7.3f, 1.0f, 0.0f, -9.0f, -1},    {2, 12.0f, 0.0f, 1.0f, 0.0f, -1},
    {2, 17.0f, 2.0f, 1.0f, 0.0f, 3000},  {2, 24.0f, 1.0f, 0.0f, -3.0f, -1},
    {2, 31.0f, 2.0f, 0.0f, 0.0f, -1},    {1, 36.0f, 1.0f, 0.0f, 0.0f, -1},
    {2, 36.0f, 2.0f, 1.0f, 0.0f, 7000},
};

/** Renders a case in blocks of changing sizes, the volume moving from block to block;
    `ended` gets the frame count when the voice stopped, −1 if it still plays. */
Stereo renderCase (const Case& c, int& ended)
{
    constexpr int frames = 24000;
    constexpr int blockSizes[]{256, 1, 37, 512, 129};
    const auto asset = sourceAsset (c.channels);
    auto trigger = triggerFor (asset);
    trigger.loopStart = 1500;
    trigger.loopEnd = 6000;
    auto params = padParams()
                      .set ("tune", c.tune)
                      .set ("loopmode", c.loopMode)
                      .set ("reverse", c.reverse)
                      .set ("attack", 3.0f)
                      .set ("decay", 40.0f)
                      .set ("sustain", 0.7f)
                      .set ("release", 30.0f)
                      .set ("fadeout", 20.0f);
    auto voice = startedVoice (trigger, params);
    Stereo out{Signal ((size_t)frames, 0.0f), Signal ((size_t)frames, 0.0f)};
    int done = 0;
    ended = -1;
    AudioThreadGuard guard;
    for (int b = 0; done < frames && voice.state != 0; ++b)
    {
        int n = std::min (blockSizes[b % 5], frames - done);
        if (c.noteOff > done && c.noteOff < done + n)
            n = c.noteOff - done;
        if (done == c.noteOff)
            voice.noteOff();
        params.set ("volume", c.volumeTo * (float)done / frames);
        voice.render (out.left.data() + done, out.right.data() + done, n, params.data(), defaultClock);
        done += n;
    }
    if (voice.state == 0)
        ended = done;
    return out;
}

TEST (VoiceFusedForm, StaysWithinItsStatedBoundAtEveryPitchLoopAndDirection)
{
    if (!dsp::fusedVectorsAvailable())
        GTEST_SKIP() << "no AVX2 with FMA on this processor";
    for (const auto& c : cases)
    {
        int unfusedEnd = 0, fusedEnd = 0;
        Stereo unfused;
        {
            const dsp::UnfusedVectorsScope scope;
            unfused = renderCase (c, unfusedEnd);
        }
        const auto fused = renderCase (c, fusedEnd);
        EXPECT_EQ (fusedEnd, unfusedEnd) << "tune " << c.tune << " loop " << c.loopMode;

        double largest = 0.0;
        int sounding = 0;
        for (size_t i = 0; i < fused.left.size(); ++i)
        {
            largest = std::max ({largest, (double)std::abs (fused.left[i] - unfused.left[i]),
                                 (double)std::abs (fused.right[i] - unfused.right[i])});
            sounding += unfused.left[i] != 0.0f ? 1 : 0;
        }
        EXPECT_LE (largest, statedBound (c.volumeTo != 0.0f) * peak)
            << "tune " << c.tune << " loop " << c.loopMode;
        EXPECT_GT (sounding, 1000) << "tune " << c.tune; // the case really plays
    }
}
} // namespace
} // namespace tsr::test::voice
