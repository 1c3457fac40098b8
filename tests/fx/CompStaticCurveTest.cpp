#include "CompTestSupport.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace comp_static_curve_test
{
using namespace test::fx;

constexpr double pi = 3.14159265358979323846;

double db (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** Gain of the output DC blocker (pole exp (−2π 8 / rate)) at the probe's 1 kHz. */
double dcBlockerDb()
{
    const double R = std::exp (-2.0 * pi * 8.0 / compRate);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * 1000.0 / compRate);
    return db (std::abs ((1.0 - z1) / (1.0 - R * z1)));
}

/** A bilinear one-pole low-pass at `cutoff`, seen at 1 kHz: the analog 1 / (1 + j f / fc)
    with both frequencies prewarped. */
double toneDb (double cutoff)
{
    const double ratio = std::tan (pi * 1000.0 / compRate) / std::tan (pi * cutoff / compRate);
    return -10.0 * std::log10 (1.0 + ratio * ratio);
}

struct Expected
{
    double reduction; // dB, positive = less gain
    double gainDb;    // what the probe sees
};

/** The model's gain computer solved for a steady key of `keyDb`, worked out here from the
    model's level detector and gain law. Feedback models detect their own output, so their
    reduction is the fixed point r = law (detected level − r). */
Expected expectedSteadyState (const CompSetting& s, double keyDb)
{
    const double a = s.amount;
    const double detectedDb = keyDb + db (1.0 + 3.0 * s.emphasis);
    const double detected = std::pow (10.0, detectedDb / 20.0);

    switch (s.model)
    {
        case CompModule::glue:
        {
            const double F = a >= 0.001 ? std::pow (10.0, 4 * a - 1) : 0.0;
            const double Gl = a >= 0.001 ? std::pow (10.0, 2 * a - 0.5) : 0.0;
            // Every cell stage settles on the light of the output: den = 2.5 light + 1.
            const double den = solveDecreasing (
                [&] (double den)
                {
                    const double d = detected / den;
                    return 2.5 * d * d * F / (d * Gl + 0.05) + 1.0 - den;
                },
                1.0, 1.0e6);
            return {db (den), -db (den) + s.makeupDb + dcBlockerDb()};
        }
        case CompModule::punch:
        {
            const bool all = s.ratio == 4;
            const double Y = all ? 2 : 3, threshold = all ? -15 : -12, scale = all ? 1.6 : 1.0;
            const double T = std::array{3.0, 7.0, 11.0, 19.0, 13.0}[(size_t)s.ratio];
            const double driveDb = 36 * a - 6;
            const auto law = [&] (double over)
            {
                const double r = over >= Y   ? over * T
                                 : over > -Y ? T * (over + Y) * (over + Y) / (4 * Y)
                                             : 0.0;
                return std::min (r, 40.0);
            };
            const double overIn = detectedDb + driveDb + db (scale) - threshold;
            const double r = solveDecreasing ([&] (double r) { return law (overIn - r) - r; }, 0.0, 40.0);
            return {r, driveDb - r - 0.6 * driveDb + s.makeupDb + dcBlockerDb()};
        }
        case CompModule::density:
        {
            const double threshold = -6 - 34 * a;
            const double C = 6 * std::min (2 * a, 1.0);
            const double B = s.ratio == 4 ? 0.5 : 0.625;
            const double R = std::array{2.0, 3.0, 4.0, 6.0, 3.0}[(size_t)s.ratio];
            const double level = 10 * std::log10 (2 * detected * detected);
            const double x = level - threshold;
            double t = x >= 5 ? x / R - x : x > -5 ? -(1 - 1 / R) * (x + 5) * (x + 5) / 20 : 0.0;
            if (x < 0 && level > -55)
                t = std::min ((B - 1) * x, C) * std::clamp (level / 10 + 5.5, 0.0, 1.0);
            return {-t, t + s.makeupDb};
        }
        case CompModule::crisp:
        {
            const double threshold = -4 - 30 * a;
            const double R = std::array{3.0, 4.0, 6.0, 8.0, 5.0}[(size_t)s.ratio];
            const double x = detectedDb - threshold;
            const double t = x <= -3  ? 0.0
                             : x >= 3 ? -(1 - 1 / R) * x
                                      : -(1 - 1 / R) * (x + 3) * (x + 3) / 12;
            return {-t, t + s.makeupDb};
        }
        default:
        {
            const double threshold = -4 - 30 * a;
            const auto law = [] (double over)
            { return over > -3 ? std::min (0.8 * (over + 3) * (over + 3) / (over + 15), 30.0) : 0.0; };
            const double overIn = detectedDb - threshold;
            const double r = solveDecreasing ([&] (double r) { return law (overIn - r) - r; }, 0.0, 30.0);
            const double cutoff = 20000.0 * std::pow (0.5, std::min (r / 12, 1.2));
            return {r, -r + toneDb (cutoff) + s.makeupDb + dcBlockerDb()};
        }
    }
}

struct Case
{
    CompSetting setting;
    double keyDb;
};

// Input level in, steady-state reduction and gain out, for every model across its regions:
// below the threshold, in the knee, above it, and the ratio, amount, emphasis and make-up
// controls. GLUE cases run longest: its slow cell settles with a 0.6 s attack.
constexpr std::array cases{
    Case{{CompModule::glue, 0, 0.4f}, 0.0},
    Case{{CompModule::glue, 0, 0.4f}, -20.0},
    Case{{CompModule::glue, 0, 1.0f}, -10.0},
    Case{{CompModule::glue, 0, 0.0f}, 0.0}, // amount 0: the cell never lights
    Case{{CompModule::glue, 0, 0.7f, 0.5f, 4.0f}, -6.0},
    Case{{CompModule::punch, 0, 0.0f}, -30.0}, // below the threshold after the −6 dB drive
    Case{{CompModule::punch, 0, 0.0f}, -7.0},  // inside the 3 dB knee
    Case{{CompModule::punch, 0, 0.0f}, 0.0},
    Case{{CompModule::punch, 0, 0.5f}, -20.0},
    Case{{CompModule::punch, 3, 0.5f}, -10.0},
    Case{{CompModule::punch, 4, 0.3f}, -12.0},
    Case{{CompModule::punch, 1, 0.2f, 1.0f, -6.0f}, -18.0},
    Case{{CompModule::density, 2, 0.5f}, 0.0},
    Case{{CompModule::density, 0, 0.5f}, -20.0},
    Case{{CompModule::density, 0, 0.5f}, -24.0}, // knee
    Case{{CompModule::density, 0, 0.5f}, -27.0}, // just below: the lift replaces the knee
    Case{{CompModule::density, 0, 0.5f}, -40.0}, // full lift
    Case{{CompModule::density, 3, 0.5f}, -52.0}, // lift fading in
    Case{{CompModule::density, 4, 1.0f}, -50.0}, // ALL lifts with the steeper 0.5 slope
    Case{{CompModule::density, 1, 0.5f}, -62.0}, // below −55 dB: left alone
    Case{{CompModule::density, 2, 0.2f, 0.0f, 6.0f}, -3.0},
    Case{{CompModule::crisp, 0, 0.4f}, 0.0},
    Case{{CompModule::crisp, 3, 1.0f}, -20.0},
    Case{{CompModule::crisp, 0, 0.4f}, -15.0}, // knee
    Case{{CompModule::crisp, 0, 0.4f}, -30.0}, // below
    Case{{CompModule::crisp, 4, 0.4f, 1.0f}, -10.0},
    Case{{CompModule::character, 0, 0.4f}, 0.0},
    Case{{CompModule::character, 0, 0.4f}, -10.0},
    Case{{CompModule::character, 0, 0.4f}, -20.0}, // below
    Case{{CompModule::character, 0, 1.0f}, 0.0},
    Case{{CompModule::character, 0, 0.6f, 0.5f, 3.0f}, -12.0},
};

TEST (CompStaticCurve, SteadyReductionAndGainFollowTheModelLaws)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "model " << c.setting.model << " ratio " << c.setting.ratio
                                         << " amount " << c.setting.amount << " emphasis "
                                         << c.setting.emphasis << " key " << c.keyDb << " dB");
        const auto expected = expectedSteadyState (c.setting, c.keyDb);
        auto comp = preparedComp();
        const double seconds = c.setting.model == CompModule::glue ? 8.0 : 3.0;
        const auto measured = measureSteadyState (*comp, compRow (c.setting), c.keyDb, seconds);

        // The meter shows reduction only; a lift reads 0.
        EXPECT_NEAR (measured.reduction, std::max (expected.reduction, 0.0), 0.02);
        EXPECT_NEAR (measured.probeGainDb, expected.gainDb, 0.02);
    }
}

} // namespace comp_static_curve_test
} // namespace tsr::dsp
