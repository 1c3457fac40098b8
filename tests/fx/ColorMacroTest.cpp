#include "FxTestSupport.h"

#include "engine/dsp/ColorModule.h"

#include <gtest/gtest.h>

namespace tsr::dsp
{
namespace
{
using test::fx::ParamRow;

constexpr std::array<const char*, 4> macroIds{"col_warm", "col_crunch", "col_air", "col_char"};
constexpr std::array<const char*, 12> detailIds{"col_trdrv", "col_trf",   "col_even", "col_bits",
                                                "col_dac",   "col_hf",    "col_airf", "col_wow",
                                                "col_flut",  "col_noise", "col_tol",  "col_out"};
constexpr std::array<float, 12> defaultDetails{0, 120, 0.25f, 24, 0, 24000, 12000, 0, 0, 0, 0.1f, 0};

/** The settings in declaration order: transformer drive and corner, even, HF roll-off, bits,
    DAC error, converter drive, air frequency, shelf and harmonics, wow, flutter, noise,
    tolerance, character, output. */
std::array<float, 16> flatten (const ColorModule::Settings& s)
{
    return {s.transformerDrive,
            s.transformerCorner,
            s.even,
            s.hfRolloff,
            s.bits,
            s.dacError,
            s.converterDrive,
            s.airFrequency,
            s.airShelf,
            s.airHarmonics,
            s.wow,
            s.flutter,
            s.noise,
            s.tolerance,
            s.character,
            s.output};
}

struct Case
{
    std::array<float, 4> macros;    // WARMTH, CRUNCH, AIR, CHARACTER
    std::array<float, 12> details;  // in detailIds order
    std::array<float, 16> expected; // worked out by hand from the macro laws
};

// Macro values in, resolved settings out: each macro alone at full travel, a mixed setting,
// the clamps (HF roll-off 2500..30000, bits 6..24, the 0..1 amounts) and a macro past its
// range reading as 1.
constexpr std::array cases{
    Case{
        {0, 0, 0, 0}, defaultDetails, {0, 120, 0.25f, 24000, 24, 0, 0, 12000, 0, 0, 0, 0, 0, 0.1f, 0.15f, 0}},
    Case{{1, 0, 0, 0},
         defaultDetails,
         {15, 192, 0.6f, 9094.2994f, 24, 0, 0, 12000, 0, 0, 0, 0, 0, 0.1f, 0.45f, 0}},
    Case{{0, 1, 0, 0},
         defaultDetails, // CRUNCH: 12 bits, 10 dB into the converter, DAC error 0.85
         {0, 120, 0.25f, 24000, 12, 0.85f, 10, 12000, 0, 0, 0, 0, 0, 0.1f, 0.15f, 0}},
    Case{{0, 0, 1, 0},
         defaultDetails,
         {0, 120, 0.25f, 30000, 24, 0, 0, 12000, 7, 0.25f, 0, 0, 0, 0.1f, 0.15f, 0}},
    Case{{0, 0, 0, 1},
         defaultDetails,
         {4, 120, 0.25f, 16970.5627f, 24, 0, 0, 12000, 0, 0, 0.55f, 0.45f, 0.35f, 0.6f, 1.05f, 0}},
    Case{{0.5f, 0.3f, 0.6f, 0.25f},
         {-3, 80, 0.9f, 16.5f, 0.2f, 3000, 8000, 0.6f, 0.8f, 0.9f, 0.7f, -4.5f},
         {4.09189297f, 104, 1, 2500, 12.4393985f, 0.2765f, 3, 8000, 4.2f, 0.15f, 0.7375f, 0.9125f, 0.9875f,
          0.825f, 0.525f, -4.5f}},
    Case{{1.5f, 1, 0, 1}, // WARMTH past its range reads as 1
         {12, 400, 0.25f, 8, 1, 30000, 12000, 1, 0, 0, 0.1f, 0},
         {31, 640, 0.6f, 8038.30097f, 6, 1, 10, 12000, 0, 0, 1, 0.45f, 0.35f, 0.6f, 1.35f, 0}},
    Case{{0.25f, 0.75f, 0.4f, 0.6f},
         {6, 40, 0, 20, 0, 12000, 20000, 0, 0, 0, 0, 12},
         {10.8740773f, 46, 0.0875f, 9814.8247f, 10.7373259f, 0.478125f, 7.5f, 20000, 2.8f, 0.1f, 0.33f, 0.27f,
          0.21f, 0.3f, 0.765f, 12}},
};

TEST (ColorMacros, ResolveIntoDetailSettings)
{
    for (const auto& c : cases)
    {
        ParamRow row;
        for (size_t i = 0; i < macroIds.size(); ++i)
            row.set (macroIds[i], c.macros[i]);
        for (size_t i = 0; i < detailIds.size(); ++i)
            row.set (detailIds[i], c.details[i]);

        ColorModule::Settings settings;
        const auto resolved = flatten (ColorModule::resolveMacros (settings, row.data()));
        for (size_t i = 0; i < resolved.size(); ++i)
            EXPECT_NEAR (resolved[i], c.expected[i], 1.0e-5f * std::max (1.0f, std::abs (c.expected[i])))
                << "setting " << i << " for macros " << c.macros[0] << ", " << c.macros[1] << ", "
                << c.macros[2] << ", " << c.macros[3];
    }
}

// The editor resolves the same row for its display while the audio thread plays it: the
// function reads nothing but its arguments.
TEST (ColorMacros, ResolutionIsPureAndReturnsItsOutput)
{
    ParamRow row;
    row.set ("col_warm", 0.3f).set ("col_char", 0.7f);
    ColorModule::Settings a, b;
    EXPECT_EQ (&ColorModule::resolveMacros (a, row.data()), &a);
    ColorModule::resolveMacros (b, row.data());
    EXPECT_EQ (flatten (a), flatten (b));
}

} // namespace
} // namespace tsr::dsp
