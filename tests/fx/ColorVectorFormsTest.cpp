#include "FxTestSupport.h"

#include "engine/dsp/ColorModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace tsr::dsp
{
namespace color_vector_forms_test
{
using namespace test::fx;

/** The colour module of one chain, made without arguments as the form comparison makes its
    modules. */
class ColourOfOneChain final : public FxModule
{
public:
    void prepare (double sampleRate, int maxBlock) override { colour.prepare (sampleRate, maxBlock); }
    void reset() override { colour.reset(); }
    void process (float* left, float* right, int n, const float* padParams, const FxTransport* transport) override
    {
        colour.process (left, right, n, padParams, transport);
    }

private:
    ColorModule colour{5};
};

struct Case
{
    const char* name;
    float warmth, crunch, air, character, bits, dac, wow, flutter, noise;
    double bound;
};

// With FMA the colour path's output stays near the unfused form's, each setting's rows moving
// the macros so the smoothers and the transport glide. Whenever the converter is on, it and the
// stages before it run unfused: an input rounded differently could land across a half step and
// move the output by a whole step of the converter, so its codes stay the unfused ones. What
// is left is float rounding in the fused recursions (the transformer's one-pole, the roll-off
// and air filters, the 6 Hz DC blocker whose pole of 0.9992 carries a rounding for about a
// thousand frames): under 2e-6 of the peak without the transport. With the transport, its
// modulated delay time comes out of fused steps a few roundings apart (about 1e-5 of a frame
// at 4 ms), which on the programme's noise moves the output by up to about 2e-5 of the peak.
constexpr double withoutTransport = 5.0e-6, withTransport = 6.0e-5;
constexpr Case cases[] = {
    {"neutral", 0.0f, 0.0f, 0.0f, 0.0f, 24.0f, 0.0f, 0.0f, 0.0f, 0.0f, withoutTransport},
    {"warm and airy", 1.0f, 0.0f, 1.0f, 0.3f, 24.0f, 0.0f, 0.0f, 0.0f, 0.0f, withTransport},
    {"transport", 0.3f, 0.0f, 0.2f, 0.6f, 24.0f, 0.0f, 1.0f, 1.0f, 0.0f, withTransport},
    {"converter 12 bits", 0.2f, 0.3f, 0.0f, 0.0f, 12.0f, 0.0f, 0.0f, 0.0f, 0.0f, withoutTransport},
    {"ladder errors", 0.0f, 1.0f, 0.0f, 0.0f, 24.0f, 1.0f, 0.0f, 0.0f, 0.0f, withoutTransport},
    {"everything", 1.0f, 1.0f, 1.0f, 1.0f, 24.0f, 1.0f, 1.0f, 1.0f, 1.0f, withTransport},
};

/** A case's settings in three rows, the macros at full, at 0.6 and at 0.9 of their values. */
std::vector<ParamRow> rowsOf (const Case& c)
{
    std::vector<ParamRow> rows;
    for (const float scale : {1.0f, 0.6f, 0.9f})
        rows.push_back (ParamRow()
                            .set ("col_on", 1)
                            .set ("col_warm", scale * c.warmth)
                            .set ("col_crunch", scale * c.crunch)
                            .set ("col_air", scale * c.air)
                            .set ("col_char", scale * c.character)
                            .set ("col_bits", c.bits)
                            .set ("col_dac", c.dac)
                            .set ("col_wow", c.wow)
                            .set ("col_flut", c.flutter)
                            .set ("col_noise", c.noise));
    return rows;
}

TEST (ColorFusedForm, EverySettingStaysWithinItsStatedBound)
{
    for (const auto& c : cases)
    {
        const double difference = fusedFormDifference<ColourOfOneChain> (rowsOf (c));
        std::printf ("colour %s: fused within %.2g of the peak\n", c.name, difference);
        EXPECT_LE (difference, c.bound) << c.name;
    }
}

// The summing amp's antiderivatives come in 256-bit steps in the wide form, with the plain
// form's operations lane by lane: every setting gives the plain form's bits.
TEST (ColorWideForm, EverySettingGivesThePlainFormsBits)
{
    if (!wideVectorsAvailable())
        GTEST_SKIP() << "this processor has no AVX2";
    for (const auto& c : cases)
        expectWideFormGivesPlainBits ([] { return std::make_unique<ColorModule> (5); }, rowsOf (c), c.name);
}

} // namespace color_vector_forms_test
} // namespace tsr::dsp
