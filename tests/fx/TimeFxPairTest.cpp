#include "FxTestSupport.h"

#include "engine/dsp/ChorusModule.h"
#include "engine/dsp/DelayModule.h"
#include "engine/dsp/ReverbModule.h"

#include <memory>
#include <string>
#include <vector>

// Two modules of one kind run as a pair (the same slot of two chains) must leave each side the
// bits it gets alone, in every vector form, with each side's own settings moving between rows
// and its own transport (the harness gives side a 120 BPM and side b 97 BPM). Where a pair
// does not pay it declines, and each side runs on its own.
namespace
{
using namespace tsr::test::fx;
using tsr::dsp::ChorusModule;
using tsr::dsp::DelayModule;
using tsr::dsp::ReverbModule;

ParamRow chorusRow (int mode, float rate, float depth, float age, float mix)
{
    return ParamRow()
        .set ("cho_on", 1)
        .set ("cho_mode", (float)mode)
        .set ("cho_rate", rate)
        .set ("cho_depth", depth)
        .set ("cho_age", age)
        .set ("cho_mix", mix);
}

// SUBTLE shares its loop: the two sides with their own rates, depths, ages and mixes, moving
// between rows, so the smoothers, the LFOs and the taps of the two sides all differ.
TEST (ChorusPair, SubtleSidesGetTheirOwnBits)
{
    const std::vector<ParamRow> rowsA{chorusRow (0, 0.5f, 0.5f, 0.3f, 0.5f),
                                      chorusRow (0, 7.0f, 1.0f, 0.0f, 0.9f),
                                      chorusRow (0, 0.05f, 0.1f, 1.0f, 0.2f)};
    const std::vector<ParamRow> rowsB{chorusRow (0, 3.1f, 0.8f, 0.7f, 1.0f),
                                      chorusRow (0, 0.2f, 0.3f, 0.5f, 0.0f),
                                      chorusRow (0, 10.0f, 0.6f, 0.1f, 0.6f)};
    const double share = expectPairGivesEachItsOwnBits ([] { return std::make_unique<ChorusModule>(); },
                                                        rowsA, rowsB, "subtle");
    EXPECT_EQ (share, 1.0);
}

// Every other mode, and SUBTLE beside another mode, runs apart.
TEST (ChorusPair, OtherModesRunApart)
{
    const auto make = [] { return std::make_unique<ChorusModule>(); };
    for (int mode = 1; mode < 6; ++mode)
    {
        const std::vector<ParamRow> rowsA{chorusRow (mode, 0.5f, 0.5f, 0.3f, 0.5f)};
        const std::vector<ParamRow> rowsB{chorusRow (mode, 3.1f, 0.8f, 0.7f, 1.0f)};
        EXPECT_EQ (expectPairGivesEachItsOwnBits (make, rowsA, rowsB, "mode " + std::to_string (mode), 3000),
                   0.0);
        EXPECT_EQ (expectPairGivesEachItsOwnBits (make, {chorusRow (0, 0.5f, 0.5f, 0.3f, 0.5f)}, rowsB,
                                                  "subtle beside mode " + std::to_string (mode), 3000),
                   0.0);
    }
}

ParamRow delayRow (int model, float feedback, float ms, float pingPong, float tone, float sync)
{
    return ParamRow()
        .set ("dly_on", 1)
        .set ("dly_model", (float)model)
        .set ("dly_sync", sync)
        .set ("dly_div", 3)
        .set ("dly_time", ms)
        .set ("dly_fb", feedback)
        .set ("dly_tone", tone)
        .set ("dly_wow", 0.7f)
        .set ("dly_pp", pingPong)
        .set ("dly_mix", 0.6f);
}

// CHARACTER shares its loop in the wide forms: the two sides with their own times, feedback,
// tone, wow and ping-pong moving between rows, free and tempo-synced (each side's echo then
// follows its own transport's tempo). In the plain form it runs apart, as alone.
TEST (DelayPair, CharacterSidesGetTheirOwnBits)
{
    for (const float sync : {0.0f, 1.0f})
    {
        const std::vector<ParamRow> rowsA{delayRow (0, 0.9f, 40.0f, 0.0f, 0.5f, sync),
                                          delayRow (0, 0.5f, 23.0f, 1.0f, 0.1f, sync).set ("dly_wow", 0.0f),
                                          delayRow (0, 1.0f, 61.0f, 0.0f, 0.9f, sync)};
        const std::vector<ParamRow> rowsB{delayRow (0, 0.3f, 17.0f, 1.0f, 0.8f, sync),
                                          delayRow (0, 1.0f, 55.0f, 0.0f, 0.3f, sync),
                                          delayRow (0, 0.7f, 0.5f, 1.0f, 0.6f, sync).set ("dly_wow", 1.0f)};
        const std::string what = sync > 0.5f ? "character, synced" : "character";
        const double share = expectPairGivesEachItsOwnBits ([] { return std::make_unique<DelayModule>(); },
                                                            rowsA, rowsB, what);
        EXPECT_EQ (share, tsr::dsp::wideVectorsAvailable() ? 1.0 : 0.0) << what;
    }
}

// The other models' loops already fill their vectors with one chain (the filters skewed on
// eight lanes) and run apart, as does CHARACTER beside another model.
TEST (DelayPair, OtherModelsRunApart)
{
    const auto make = [] { return std::make_unique<DelayModule>(); };
    for (int model = 1; model < 5; ++model)
    {
        const std::string what = "model " + std::to_string (model);
        const auto rowB = delayRow (model, 0.3f, 17.0f, 1.0f, 0.8f, 1.0f);
        EXPECT_EQ (expectPairGivesEachItsOwnBits (make, {delayRow (model, 0.9f, 40.0f, 0.0f, 0.5f, 0.0f)},
                                                  {rowB}, what, 3000),
                   0.0);
        EXPECT_EQ (expectPairGivesEachItsOwnBits (make, {delayRow (0, 0.9f, 40.0f, 0.0f, 0.5f, 0.0f)}, {rowB},
                                                  "character beside " + what, 3000),
                   0.0);
    }
}

// Any two models share their input side's loops, in every order: each side's size, decay,
// damping, pre-delay, vintage and mix moving between rows (so the set-ups are worked out again
// mid-run and the smoothers glide), one side switching model partway, the other with its
// reflections' smoother dying out after a room model.
TEST (ReverbPair, EveryTwoModelsGetTheirOwnBits)
{
    const auto make = [] { return std::make_unique<ReverbModule>(); };
    for (int modelA = 0; modelA < 5; ++modelA)
        for (int modelB = 0; modelB < 5; ++modelB)
        {
            const std::vector<ParamRow> rowsA{reverbRow (modelA, 0.5f, 2.0f, 0.5f, 0.0f, 0.0f, 0.5f),
                                              reverbRow (modelA, 0.9f, 0.4f, 0.1f, 12.0f, 0.6f, 0.8f),
                                              reverbRow ((modelA + 2) % 5, 0.1f, 6.0f, 0.9f, 0.5f, 0.0f, 0.3f)};
            const std::vector<ParamRow> rowsB{reverbRow (modelB, 0.3f, 1.0f, 0.7f, 30.0f, 0.3f, 1.0f),
                                              reverbRow (0, 0.6f, 3.0f, 0.2f, 0.0f, 0.0f, 0.6f),
                                              reverbRow (modelB, 1.0f, 0.2f, 0.0f, 3.0f, 1.0f, 0.4f)};
            const std::string what = "models " + std::to_string (modelA) + " and " + std::to_string (modelB);
            EXPECT_EQ (expectPairGivesEachItsOwnBits (make, rowsA, rowsB, what, 6000), 1.0) << what;
        }
}

} // namespace
