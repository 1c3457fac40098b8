#include "FilterRows.h"
#include "FxTestSupport.h"

#include "engine/dsp/FilterModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tsr::dsp
{
namespace filter_pair_test
{
using namespace test::fx;

/** Four rows of one type and mode with cutoff, resonance and drive far apart, so the sides'
    smoothers glide between them; `flip` takes them in another order with other values. */
std::vector<ParamRow> moving (int type, int mode, bool flip = false)
{
    if (flip)
        return {filter (type, 7000.0f, 0.2f, mode, 1.0f), filter (type, 90.0f, 0.95f, mode, 0.4f),
                filter (type, 1500.0f, 0.0f, mode, 0.0f), filter (type, 400.0f, 0.7f, mode, 0.8f)};
    return {filter (type, 300.0f, 0.9f, mode, 0.7f), filter (type, 2500.0f, 0.3f, mode, 0.2f),
            filter (type, 9000.0f, 1.0f, mode, 1.0f), filter (type, 60.0f, 0.6f, mode, 0.0f)};
}

struct PairCase
{
    std::string what;
    std::vector<ParamRow> a, b;
    double share; // of the blocks that should run paired
};

const char* typeNames[]{"LP24", "LP12", "BP12", "HP12", "HP24"};
const char* modeNames[]{"WARM", "CRUNCH", "DIST"};

std::string kindName (int type, int mode)
{
    return std::string (typeNames[type]) + " " + modeNames[mode];
}

// Two filters run as a pair, each side with its own settings moving (the drive on one side off
// while the other's is on, too), must give each side exactly the bits it gets alone in every
// vector form, for every type in every mode, and for sides of different types or modes, whose
// oversamplers still run together; a side that changes its mode part of the way keeps pairing.
TEST (FilterPair, EachSideGetsItsOwnBits)
{
    std::vector<PairCase> cases{
        {"LP24 WARM at its defaults beside a moving one", {ParamRow()}, moving (LP24, WARM), 1.0},
        {"LP24 beside LP12", moving (LP24, WARM), moving (LP12, WARM), 1.0},
        {"HP24 CRUNCH beside HP12 CRUNCH", moving (HP24, CRUNCH), moving (HP12, CRUNCH), 1.0},
        {"LP24 WARM beside LP24 CRUNCH", moving (LP24, WARM), moving (LP24, CRUNCH), 1.0},
        {"LP24 WARM beside one that turns to CRUNCH and back",
         moving (LP24, WARM),
         {filter (LP24, 800.0f, 0.5f, WARM, 0.3f), filter (LP24, 800.0f, 0.5f, CRUNCH, 0.3f),
          filter (LP24, 3000.0f, 0.8f, WARM, 0.6f)},
         1.0},
    };
    for (int type = LP24; type <= HP24; ++type)
        for (int mode = WARM; mode <= DIST; ++mode)
            cases.push_back ({kindName (type, mode) + ", both moving", moving (type, mode),
                              moving (type, mode, true), 1.0});
    // Every kind beside the kind after it and the one four after it, in the order type by type,
    // mode by mode: every type meets another type, and every mode another mode.
    constexpr int kinds = 15;
    for (int k = 0; k < kinds; ++k)
        for (const int step : {1, 4})
        {
            const int other = (k + step) % kinds;
            cases.push_back ({kindName (k / 3, k % 3) + " beside " + kindName (other / 3, other % 3),
                              moving (k / 3, k % 3), moving (other / 3, other % 3, true), 1.0});
        }
    const auto make = [] { return std::make_unique<FilterModule>(); };
    for (const auto& c : cases)
    {
        const double share = expectPairGivesEachItsOwnBits (make, c.a, c.b, c.what);
        EXPECT_EQ (share, c.share) << c.what;
    }
}

} // namespace filter_pair_test
} // namespace tsr::dsp
