#include "FxTestSupport.h"

#include "engine/dsp/DriveModule.h"
#include "engine/dsp/WideVectors.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tsr::dsp
{
namespace drive_pair_test
{
using namespace test::fx;

ParamRow driveRow (int model, float amount, float response, float tone, float mix, float output = -3.0f)
{
    return ParamRow()
        .set ("drv_model", (float)model)
        .set ("drv_amt", amount)
        .set ("drv_bias", response)
        .set ("drv_tone", tone)
        .set ("drv_out", output)
        .set ("drv_mix", mix);
}

enum
{
    warmth = 0,
    thick,
    crisp,
    dist,
    multiband
};

/** Two drives as a pair, each side its own settings moving from row to row. */
struct PairCase
{
    std::string what;
    std::vector<ParamRow> rowsA, rowsB;
    double pairedShare;
};

const char* modelNames[]{"WARMTH", "THICK", "CRISP", "DIST", "MULTIBAND"};

/** A model's settings, different for each model, so no two sides share more than the model. */
ParamRow modelRow (int model)
{
    return driveRow (model, 6.0f + 7.0f * (float)model, 0.25f * (float)model, 0.5f * (float)model - 1.0f,
                     1.0f - 0.1f * (float)model);
}

// Each side must get, to the bit, what it gets alone, in every vector form. Every pair runs its
// oversamplers together; WARMTH and DIST beside their own model run their curves together too
// (where the processor has the 256-bit forms), the other models and sides whose models differ
// run their curves each alone. Rows that change model go back and forth through a stretch of
// curves apart and return to sharing them with the states the other model left.
TEST (DrivePair, EachSideGetsItsOwnBits)
{
    std::vector<PairCase> cases{
        {"WARMTH, drive, response, tone and mix moving",
         {driveRow (warmth, 18.0f, 0.0f, 0.0f, 1.0f), driveRow (warmth, 36.0f, 0.5f, -1.0f, 0.6f),
          driveRow (warmth, 4.0f, 1.0f, 0.7f, 1.0f), driveRow (warmth, 27.0f, 0.25f, 1.0f, 1.0f)},
         {driveRow (warmth, 6.0f, 1.0f, 0.5f, 0.8f, 2.0f), driveRow (warmth, 30.0f, 0.0f, 0.0f, 1.0f),
          driveRow (warmth, 12.0f, 0.75f, -0.4f, 0.3f), driveRow (warmth, 0.0f, 0.5f, -1.0f, 1.0f, -12.0f)},
         1.0},
        {"WARMTH, the same settings on both sides",
         {driveRow (warmth, 18.0f, 0.0f, 0.0f, 1.0f)},
         {driveRow (warmth, 18.0f, 0.0f, 0.0f, 1.0f)},
         1.0},
        {"THICK",
         {driveRow (thick, 18.0f, 0.0f, 0.0f, 1.0f)},
         {driveRow (thick, 24.0f, 0.5f, 1.0f, 0.7f)},
         1.0},
        {"CRISP",
         {driveRow (crisp, 18.0f, 0.0f, 0.0f, 1.0f)},
         {driveRow (crisp, 9.0f, 1.0f, -1.0f, 1.0f)},
         1.0},
        {"DIST, drive, response, tone and mix moving",
         {driveRow (dist, 18.0f, 0.0f, 0.0f, 1.0f), driveRow (dist, 36.0f, 0.5f, -1.0f, 0.6f),
          driveRow (dist, 4.0f, 1.0f, 0.7f, 1.0f), driveRow (dist, 27.0f, 0.25f, 1.0f, 1.0f)},
         {driveRow (dist, 30.0f, 0.2f, 0.3f, 0.5f), driveRow (dist, 0.0f, 1.0f, 0.0f, 1.0f, 4.0f),
          driveRow (dist, 12.0f, 0.75f, -0.4f, 0.3f), driveRow (dist, 36.0f, 0.0f, 1.0f, 1.0f, -12.0f)},
         1.0},
        {"MULTIBAND",
         {driveRow (multiband, 18.0f, 0.0f, 0.0f, 1.0f)},
         {driveRow (multiband, 12.0f, 0.6f, -0.5f, 1.0f)},
         1.0},
        {"WARMTH beside THICK",
         {driveRow (warmth, 18.0f, 0.0f, 0.0f, 1.0f)},
         {driveRow (thick, 18.0f, 0.0f, 0.0f, 1.0f)},
         1.0},
    };
    for (int a = warmth; a <= multiband; ++a)
        for (int b = warmth; b <= multiband; ++b)
            if (a != b)
                cases.push_back ({std::string (modelNames[a]) + " beside " + modelNames[b],
                                  {modelRow (a)},
                                  {modelRow (b)},
                                  1.0});
    const auto make = [] { return std::make_unique<DriveModule>(); };
    for (const auto& c : cases)
    {
        const double share = expectPairGivesEachItsOwnBits (make, c.rowsA, c.rowsB, c.what);
        EXPECT_EQ (share, c.pairedShare) << c.what;
    }

    // Both sides leave WARMTH for models of their own, run alone, and come back, then both go
    // to DIST and back: the pair takes up the states the other models and the drive alone left.
    const std::vector<ParamRow> rowsA{
        driveRow (warmth, 18.0f, 0.0f, 0.0f, 1.0f), driveRow (thick, 18.0f, 0.0f, 0.0f, 1.0f),
        driveRow (warmth, 24.0f, 0.5f, 0.5f, 1.0f), driveRow (dist, 24.0f, 0.5f, 0.0f, 1.0f),
        driveRow (warmth, 12.0f, 1.0f, -0.5f, 0.8f)};
    const std::vector<ParamRow> rowsB{
        driveRow (warmth, 9.0f, 0.5f, 1.0f, 1.0f), driveRow (crisp, 18.0f, 0.0f, 0.0f, 1.0f),
        driveRow (warmth, 30.0f, 0.0f, -1.0f, 0.5f), driveRow (dist, 9.0f, 0.0f, 0.0f, 1.0f),
        driveRow (warmth, 3.0f, 0.25f, 0.0f, 1.0f)};
    const double share = expectPairGivesEachItsOwnBits (make, rowsA, rowsB, "models changing", 30000);
    EXPECT_EQ (share, 1.0);
}

} // namespace drive_pair_test
} // namespace tsr::dsp
