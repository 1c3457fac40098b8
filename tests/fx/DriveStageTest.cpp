#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/FilterModule.h"

#include <gtest/gtest.h>

#include <complex>

namespace tsr::dsp
{
namespace drive_stage_test
{
using namespace test::fx;

constexpr double rate = 48000.0, fs4 = 4.0 * rate;
constexpr float quiet = 1.0e-4f; // small enough that every curve stays on its straight part

/** A trapezoidal one-pole low-pass at the oversampled rate, y = G (x − s) + s and
    s ← s + 2 G (x − s) with G = g / (1 + g), g = tan (π fc / fs4), evaluated on the unit
    circle: Y / X = G + (1 − G) 2G / (z − 1 + 2G). */
std::complex<double> onePole (double cutoff, double hz)
{
    const double g = std::tan (std::numbers::pi * std::min (cutoff, 0.49 * fs4) / fs4), G = g / (1.0 + g);
    const auto z = std::polar (1.0, 2.0 * std::numbers::pi * hz / fs4);
    return G + (1.0 - G) * 2.0 * G / (z - 1.0 + 2.0 * G);
}

/** A gain stage that acts above 120 Hz only, x + (gain − 1)(x − low-pass 120 Hz of x),
    followed by its band limit. */
double bandLimitedStage (double gain, double limit, double hz)
{
    return std::abs ((1.0 + (gain - 1.0) * (1.0 - onePole (120.0, hz))) * onePole (limit, hz));
}

/** The gain in dB at `hz` of a quiet tone through a module, from its settled second half. */
template <typename Module>
double toneGainDb (const ParamRow& row, double hz)
{
    Module module;
    module.prepare (rate, 512);
    const int frames = 24000;
    const auto out = processMono (module, sine (hz, rate, frames, quiet), row);
    return decibels (toneAmplitude (out, hz, rate, frames / 2, frames / 2) / quiet);
}

ParamRow filterStage (int mode, float drive)
{
    return ParamRow()
        .set ("flt_type", 0.0f)
        .set ("flt_cut", 20000.0f)
        .set ("flt_res", 0.0f)
        .set ("flt_dmode", (float)mode)
        .set ("flt_drive", drive);
}

// The filter's drive stages against the same path at drive 0, where the ladder, the
// oversampler and the curves' straight parts cancel. CRUNCH: a full-band stage of
// 30 × drive dB, 85 % of it (at most 18 dB) taken back. DIST: 42 × drive dB above 120 Hz,
// the same make-up rule, and the op-amp band limit at 1.2 MHz over the stage gain, 9531 Hz at
// full drive (86.4 kHz, the 0.45 × fs4 ceiling, at drive 0 and 0.5).
TEST (DriveStage, FilterCrunchAndDistGainsUnderDrive)
{
    const auto makeUpDb = [] (double stageDb) { return -0.85 * std::min (stageDb, 18.0); };
    struct Case
    {
        float drive;
        double hz;
    };
    for (const auto& c : {Case{0.5f, 1000.0}, Case{1.0f, 1000.0}, Case{1.0f, 3000.0}})
    {
        const double stageDb = 30.0 * c.drive;
        EXPECT_NEAR (toneGainDb<FilterModule> (filterStage (1, c.drive), c.hz) -
                         toneGainDb<FilterModule> (filterStage (1, 0.0f), c.hz),
                     stageDb + makeUpDb (stageDb), 0.1)
            << "CRUNCH at drive " << c.drive << ", " << c.hz << " Hz";
    }
    for (const auto& c :
         {Case{0.5f, 1000.0}, Case{1.0f, 200.0}, Case{1.0f, 1000.0}, Case{1.0f, 9531.0}, Case{1.0f, 16000.0}})
    {
        const double stage = std::exp (4.8354287 * c.drive);
        const double limit = std::min (1.2e6 / stage, 0.45 * fs4);
        const double expected =
            decibels (bandLimitedStage (stage, limit, c.hz) / bandLimitedStage (1.0, 0.45 * fs4, c.hz)) +
            makeUpDb (42.0 * c.drive);
        EXPECT_NEAR (toneGainDb<FilterModule> (filterStage (2, c.drive), c.hz) -
                         toneGainDb<FilterModule> (filterStage (2, 0.0f), c.hz),
                     expected, 0.15)
            << "DIST at drive " << c.drive << ", " << c.hz << " Hz";
    }
    // At full drive the band limit sits at 1.2e6 / 125.9: about 3 dB down there.
    EXPECT_NEAR (1.2e6 / std::exp (4.8354287), 9531.0, 5.0);
}

ParamRow driveDist (float amount)
{
    return ParamRow()
        .set ("drv_model", 3.0f)
        .set ("drv_amt", amount)
        .set ("drv_bias", 1.0f) // no level normaliser
        .set ("drv_tone", 0.0f)
        .set ("drv_mix", 1.0f)
        .set ("drv_out", 0.0f);
}

// The drive module's DIST: a stage of 4 × drive above 120 Hz, band-limited at 300000 / drive.
// At full drive (36 dB, 63.1) the limit is 4755 Hz; at 0 dB it is the 86.4 kHz ceiling. The
// level compensation differs between the two drives, so each is measured against its own
// 1 kHz level: what is left is the shape of the stage and its band limit.
TEST (DriveStage, DriveDistBandLimitFollowsTheDrive)
{
    const auto shapeDb = [] (double drive, double hz)
    {
        const double limit = std::min (300000.0 / drive, 0.45 * fs4);
        return decibels (bandLimitedStage (4.0 * drive, limit, hz) /
                         bandLimitedStage (4.0 * drive, limit, 1000.0));
    };
    const double full = std::pow (10.0, 36.0 / 20.0);
    for (const double hz : {250.0, 4755.0, 9000.0})
    {
        const double measured = (toneGainDb<DriveModule> (driveDist (36.0f), hz) -
                                 toneGainDb<DriveModule> (driveDist (36.0f), 1000.0)) -
                                (toneGainDb<DriveModule> (driveDist (0.0f), hz) -
                                 toneGainDb<DriveModule> (driveDist (0.0f), 1000.0));
        EXPECT_NEAR (measured, shapeDb (full, hz) - shapeDb (1.0, hz), 0.15) << hz << " Hz";
    }
    EXPECT_NEAR (300000.0 / full, 4755.0, 1.0);
}

} // namespace drive_stage_test
} // namespace tsr::dsp
