#include "CompTestSupport.h"

#include "engine/dsp/ColorModule.h"
#include "engine/dsp/EqModule.h"
#include "engine/dsp/ExciterModule.h"
#include "engine/dsp/LofiModule.h"

#include "engine/dsp/FloatLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include <string>
#include <utility>
#include <vector>

// Two chains' modules of one slot run as a pair must leave each chain exactly the bits and the
// state its own process call would: every paired path, sides with their own settings moving
// between rows, and the cases that decline.
namespace tsr::test::fx
{
namespace tone_pair_test
{
using Rows = std::vector<ParamRow>;

struct PairCase
{
    const char* what;
    Rows a, b;
    double share; // of the blocks that should run paired; < 0: some, not said how many
    bool atLeast = false; // share is the least expected
};

template <typename Make>
void expectPairCases (Make&& make, const std::vector<PairCase>& cases)
{
    for (const auto& c : cases)
    {
        const double share = expectPairGivesEachItsOwnBits (make, c.a, c.b, c.what);
        if (c.atLeast)
        {
            EXPECT_GE (share, c.share) << c.what;
        }
        else if (c.share >= 0.0)
        {
            EXPECT_EQ (share, c.share) << c.what;
        }
    }
}

ParamRow glue (float amount, float releaseMs, float emphasis = 0.0f, float mix = 1.0f, float makeupDb = 0.0f)
{
    return compRow ({dsp::CompModule::glue, 0, amount, emphasis, makeupDb, 0.5f, releaseMs, mix});
}
ParamRow colour (std::initializer_list<std::pair<std::string_view, float>> settings)
{
    ParamRow row;
    row.set ("col_on", 1.0f);
    for (const auto& [id, value] : settings)
        row.set (id, value);
    return row;
}

TEST (ColorPair, EachSideGetsItsOwnBits)
{
    const ParamRow crunch = colour ({{"col_crunch", 0.5f}});
    const ParamRow tape = colour ({{"col_wow", 0.4f}, {"col_flut", 0.3f}});
    const std::vector<PairCase> cases{
        {"defaults", {ParamRow{}}, {ParamRow{}}, 1.0},
        {"settings moving",
         {colour ({{"col_warm", 0.8f}, {"col_trdrv", 6.0f}}), colour ({{"col_even", 1.0f}, {"col_hf", 4000.0f}}),
          colour ({{"col_tol", 1.0f}, {"col_out", -6.0f}, {"col_trf", 300.0f}})},
         {colour ({{"col_trdrv", -8.0f}, {"col_out", 5.0f}}), colour ({{"col_warm", 0.3f}, {"col_tol", 0.0f}}),
          colour ({{"col_even", 0.0f}, {"col_hf", 28000.0f}, {"col_trf", 45.0f}})},
         1.0},
        {"air in both",
         {colour ({{"col_air", 0.7f}}), colour ({{"col_air", 1.0f}, {"col_airf", 7000.0f}, {"col_warm", 0.5f}})},
         {colour ({{"col_air", 0.2f}, {"col_airf", 18000.0f}}), colour ({{"col_air", 0.9f}})},
         1.0},
        {"air in one", {colour ({{"col_air", 0.7f}})}, {ParamRow{}}, 0.0},
        {"converter", {crunch}, {crunch}, 0.0},
        {"converter in one", {ParamRow{}}, {colour ({{"col_bits", 12.0f}})}, 0.0},
        {"transport modulated", {tape}, {ParamRow{}}, 0.0},
        {"noise floor", {ParamRow{}}, {colour ({{"col_noise", 0.5f}})}, 0.0},
        {"modulation fading out", {tape, ParamRow{}, ParamRow{}}, {ParamRow{}}, -1.0},
    };
    expectPairCases ([chain = 0]() mutable { return std::make_unique<dsp::ColorModule> (5 + chain++ % 2); },
                     cases);
}

ParamRow eq (float lowDb, float midDb, float midHz, float midQ, float highDb)
{
    ParamRow row;
    row.set ("eq_on", 1.0f).set ("eq_lg", lowDb).set ("eq_mg", midDb).set ("eq_mf", midHz).set ("eq_mq", midQ);
    return row.set ("eq_hg", highDb);
}

// The EQ pairs its blocks at rest; a block whose controls glide (the first one, and after a
// change) runs alone.
TEST (EqPair, EachSideGetsItsOwnBits)
{
    const std::vector<PairCase> cases{
        {"defaults", {ParamRow{}}, {ParamRow{}}, 0.99, true},
        {"settings moving",
         {eq (6.0f, -4.0f, 900.0f, 2.0f, 3.0f), eq (-12.0f, 9.0f, 4000.0f, 0.5f, -6.0f), eq (0.0f, 0.0f, 300.0f, 4.0f, 12.0f)},
         {eq (-3.0f, 12.0f, 2500.0f, 1.0f, -9.0f), eq (15.0f, -15.0f, 200.0f, 3.0f, 0.0f)},
         0.2, true},
    };
    expectPairCases ([] { return std::make_unique<dsp::EqModule>(); }, cases);
}

ParamRow lofi (float rate, float bits, float jitter, float antiAlias, float mix, float muLaw = 0.0f)
{
    ParamRow row;
    row.set ("lof_on", 1.0f).set ("lof_rate", rate).set ("lof_bits", bits).set ("lof_jit", jitter);
    return row.set ("lof_aa", antiAlias).set ("lof_mix", mix).set ("lof_law", muLaw);
}

// The paired converter rounds four lanes at once with roundLanes where one chain alone rounds
// each value with roundHalfAway: the two agree on every float, spread over all bit patterns
// (both signs, whole and half values, the largest and NaN included).
TEST (LofiPair, LaneRoundingIsTheConvertersRounding)
{
    const auto check = [] (float x)
    {
        const float lane = dsp::roundLanes (dsp::splatLanes (x))[1];
        const float one = dsp::roundHalfAway (x);
        ASSERT_EQ (std::bit_cast<std::uint32_t> (lane), std::bit_cast<std::uint32_t> (one)) << x;
    };
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 997)
        check (std::bit_cast<float> ((std::uint32_t)bits));
    for (float x : {0.5f, -0.5f, 0.49999997f, -0.49999997f, 1.5f, -2.5f, 8388607.5f, -8388607.5f, 8388608.0f})
        check (x);
}

TEST (LofiPair, EachSideGetsItsOwnBits)
{
    const ParamRow muLaw = lofi (12000.0f, 8.0f, 0.1f, 0.0f, 1.0f, 1.0f);
    const std::vector<PairCase> cases{
        {"defaults", {ParamRow{}}, {ParamRow{}}, 1.0},
        {"settings moving",
         {lofi (8000.0f, 6.0f, 0.5f, 0.0f, 1.0f), lofi (30000.0f, 12.0f, 1.0f, 0.0f, 0.4f),
          lofi (1500.0f, 3.0f, 0.0f, 0.0f, 0.8f)},
         {lofi (22050.0f, 16.0f, 0.2f, 0.0f, 0.7f), lofi (4000.0f, 2.0f, 0.8f, 0.0f, 1.0f)},
         1.0},
        {"anti-alias filters in both",
         {lofi (6000.0f, 10.0f, 0.3f, 1.0f, 1.0f), lofi (16000.0f, 5.0f, 0.6f, 1.0f, 0.5f)},
         {lofi (11025.0f, 8.0f, 0.1f, 1.0f, 0.9f)},
         1.0},
        {"a clock at the frame rate beside a slower one",
         {lofi (48000.0f, 14.0f, 1.0f, 0.0f, 1.0f), lofi (9000.0f, 4.0f, 0.5f, 0.0f, 1.0f)},
         {lofi (7000.0f, 7.0f, 0.4f, 0.0f, 1.0f), lofi (48000.0f, 20.0f, 0.0f, 0.0f, 0.6f)},
         1.0},
        {"mu-law", {muLaw}, {muLaw}, 1.0},
        {"anti-alias filter in one", {lofi (6000.0f, 10.0f, 0.3f, 1.0f, 1.0f)}, {ParamRow{}}, 1.0},
        {"mu-law beside linear, both filtered",
         {muLaw, lofi (30000.0f, 3.0f, 1.0f, 1.0f, 0.6f, 1.0f)},
         {lofi (11025.0f, 8.0f, 0.1f, 1.0f, 0.9f)},
         1.0},
        {"linear turning to mu-law beside mu-law turning to linear",
         {lofi (8000.0f, 6.0f, 0.5f, 0.0f, 1.0f), muLaw, lofi (48000.0f, 12.0f, 0.0f, 1.0f, 1.0f)},
         {muLaw, lofi (22050.0f, 16.0f, 0.2f, 0.0f, 0.7f), lofi (4000.0f, 2.0f, 0.8f, 1.0f, 1.0f, 1.0f)},
         1.0},
    };
    expectPairCases ([] { return std::make_unique<dsp::LofiModule>(); }, cases);
}

ParamRow exciter (float freq, float drive, float colour, float amount)
{
    ParamRow row;
    row.set ("exc_on", 1.0f).set ("exc_freq", freq).set ("exc_drive", drive).set ("exc_color", colour);
    return row.set ("exc_mix", amount);
}

TEST (ExciterPair, EachSideGetsItsOwnBits)
{
    const std::vector<PairCase> cases{
        {"defaults", {ParamRow{}}, {ParamRow{}}, 1.0},
        {"settings moving",
         {exciter (1200.0f, 0.2f, 0.0f, 0.8f), exciter (9000.0f, 1.0f, 1.0f, 0.5f), exciter (3000.0f, 0.6f, 0.3f, 0.0f)},
         {exciter (11000.0f, 0.9f, 0.7f, 0.2f), exciter (2000.0f, 0.0f, 0.5f, 1.0f), exciter (5000.0f, 0.4f, 1.0f, 0.6f)},
         1.0},
    };
    expectPairCases ([] { return std::make_unique<dsp::ExciterModule>(); }, cases);
}

TEST (CompPair, EachSideGetsItsOwnBits)
{
    const ParamRow punch = compRow ({dsp::CompModule::punch, 1, 0.6f});
    const ParamRow crisp = compRow ({dsp::CompModule::crisp, 0, 0.6f});
    const std::vector<PairCase> cases{
        {"defaults", {ParamRow{}}, {ParamRow{}}, 1.0},
        {"glue, settings moving",
         {glue (0.4f, 250.0f), glue (0.9f, 80.0f, 0.0f, 0.6f, 3.0f), glue (0.0f, 1200.0f)},
         {glue (0.7f, 600.0f, 0.0f, 1.0f, -4.0f), glue (0.2f, 30.0f), glue (1.0f, 400.0f, 0.0f, 0.3f)},
         1.0},
        {"glue with emphasis",
         {glue (0.8f, 250.0f, 0.5f), glue (0.5f, 900.0f, 1.0f)},
         {glue (0.6f, 100.0f, 0.3f), glue (0.9f, 250.0f, 0.7f)},
         1.0},
        {"glue, one side's emphasis coming and going",
         {glue (0.8f, 250.0f, 0.5f), glue (0.8f, 250.0f), glue (0.6f, 300.0f, 0.2f)},
         {glue (0.6f, 100.0f), glue (0.9f, 250.0f, 0.7f), glue (0.6f, 300.0f)},
         1.0},
        {"models changing", {glue (0.5f, 250.0f), punch, glue (0.7f, 250.0f)}, {glue (0.6f, 200.0f), crisp}, -1.0},
    };
    expectPairCases ([] { return std::make_unique<dsp::CompModule>(); }, cases);
}

// Sides whose models cannot share lanes (any two models, GLUE with and without emphasis, or one
// model twice but GLUE) run their loops as one where the processor has AVX2 with FMA, in either
// order, and decline elsewhere; each side gets its own bits either way.
TEST (CompPair, ModelsApartEachGetTheirOwnBits)
{
    using dsp::CompModule;
    struct Model
    {
        const char* name;
        Rows rows; // two blocks' worth of rows, so the smoothers and the recovery move
    };
    const std::vector<Model> models{
        {"GLUE", {glue (0.6f, 250.0f), glue (0.9f, 120.0f, 0.0f, 0.7f)}},
        {"GLUE with emphasis", {glue (0.8f, 400.0f, 0.5f), glue (0.5f, 60.0f, 0.9f, 1.0f, 2.0f)}},
        {"PUNCH", {compRow ({CompModule::punch, 1, 0.6f}), compRow ({CompModule::punch, 4, 0.9f, 0.3f, 1.0f, 2.0f})}},
        {"DENSITY", {compRow ({CompModule::density, 2, 0.7f}), compRow ({CompModule::density, 4, 0.2f, 0.0f, -3.0f})}},
        {"CRISP", {compRow ({CompModule::crisp, 0, 0.6f}), compRow ({CompModule::crisp, 3, 0.9f, 0.6f, 0.0f, 12.0f})}},
        {"CHARACTER",
         {compRow ({CompModule::character, 3, 0.8f}), compRow ({CompModule::character, 1, 0.4f, 0.0f, 4.0f, 0.1f, 900.0f, 0.5f})}},
    };
    const double apart = dsp::fusedVectorsAvailable() ? 1.0 : 0.0;
    std::vector<PairCase> cases;
    std::vector<std::string> names;
    names.reserve (models.size() * models.size());
    for (size_t a = 0; a < models.size(); ++a)
        for (size_t b = 0; b < models.size(); ++b)
        {
            // Two GLUEs of one detector share one loop's lanes in every form.
            const bool lanes = a == b && a <= 1;
            names.push_back (std::string (models[a].name) + " beside " + models[b].name);
            Rows rowsB = models[b].rows;
            std::swap (rowsB[0], rowsB[1]);
            cases.push_back ({names.back().c_str(), models[a].rows, rowsB, lanes ? 1.0 : apart});
        }
    expectPairCases ([] { return std::make_unique<CompModule>(); }, cases);
}

} // namespace tone_pair_test
} // namespace tsr::test::fx
