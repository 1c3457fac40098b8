#include "CompTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Two chains' modules of one slot run as a pair must leave each chain exactly the bits and the
// state its own process call would: every paired path, sides with their own settings moving
// between rows, and the cases that decline.
namespace tsr::test::fx
{
namespace
{
using Rows = std::vector<ParamRow>;

struct PairCase
{
    const char* what;
    Rows a, b;
    double share; // of the blocks that should run paired; < 0: some, not said how many
};

template <typename Make>
void expectPairCases (Make&& make, const std::vector<PairCase>& cases)
{
    for (const auto& c : cases)
    {
        const double share = expectPairGivesEachItsOwnBits (make, c.a, c.b, c.what);
        if (c.share >= 0.0)
            EXPECT_EQ (share, c.share) << c.what;
    }
}

ParamRow glue (float amount, float releaseMs, float emphasis = 0.0f, float mix = 1.0f, float makeupDb = 0.0f)
{
    return compRow ({dsp::CompModule::glue, 0, amount, emphasis, makeupDb, 0.5f, releaseMs, mix});
}
} // namespace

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
        {"glue beside punch", {glue (0.5f, 250.0f)}, {punch}, 0.0},
        {"punch beside punch", {punch}, {punch}, 0.0},
        {"models changing", {glue (0.5f, 250.0f), punch, glue (0.7f, 250.0f)}, {glue (0.6f, 200.0f), crisp}, -1.0},
    };
    expectPairCases ([] { return std::make_unique<dsp::CompModule>(); }, cases);
}

} // namespace tsr::test::fx
