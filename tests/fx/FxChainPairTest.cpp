/*
 * Renders the same four-signal input twice, once with separate process calls for the two chains
 * and once with a single processPair call per block, then compares the outputs. Each render builds
 * its own chains and snaps their ramps to the starting rows, so no state passes from one run to
 * the other. The comparison is repeated for each case under each vector form that
 * forEachVectorForm supplies.
 */
#include "ChainTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

// Two chains run as a pair must give each chain the output and state it gets alone, whatever
// each side's slots are doing: running, fading in or out, idle, or in another order.
namespace tsr::test::fx
{
namespace
{
struct PairCase
{
    const char* name;
    ParamRow a, b;
    std::uint64_t orderA, orderB;
    // From the middle on, side b switches its delay and drive off and its chorus on, so those
    // slots fade while the others keep running.
    bool bSwitches;
};

// Writes into the row through the engine's own table of enable indexes, so no list of parameter
// names has to be kept here.
ParamRow allOn()
{
    ParamRow row;
    for (const int enable : dsp::fxSlotEnableRow)
        row.values[(size_t)enable] = 1.0f;
    return row;
}

// Works on its own copy, so the caller's row is unchanged and render can use both versions in one
// run.
ParamRow switched (ParamRow row)
{
    return row.set ("dly_on", 0.0f).set ("drv_on", 0.0f).set ("cho_on", 1.0f);
}

std::array<Signal, 4> render (const PairCase& c, bool paired)
{
    constexpr int frames = 24000;
    std::array<Signal, 4> io;
    wideFormInput (io[0], io[1], frames, chainRate);
    io[2].resize ((size_t)frames);
    io[3].resize ((size_t)frames);
    // Side b's left is a's right played backwards at 0.8, and its right is a's left backwards and
    // inverted at half level. For instance io[2][0] is 0.8 × io[1][23999]. With four different
    // signals, output landing on the wrong side or channel shows as a mismatch.
    for (size_t i = 0; i < (size_t)frames; ++i)
    {
        io[2][i] = 0.8f * io[1][(size_t)frames - 1 - i];
        io[3][i] = -0.5f * io[0][(size_t)frames - 1 - i];
    }
    dsp::FxChain a (3), b (4);
    for (auto* chain : {&a, &b})
        chain->prepare (chainRate, 512);
    a.snapRamps (c.a.data());
    b.snapRamps (c.b.data());
    const dsp::FxTransport transport{chainRate, 120.0, 0.0f}, offset{chainRate, 120.0, 0.7f};
    const ParamRow bLater = c.bSwitches ? switched (c.b) : c.b;

    AudioThreadGuard guard;
    // One round adds up to 2486 frames, so the block edges fall at uneven offsets such as 512, 612
    // and 613. The min below trims the last block to 464 frames.
    constexpr int sizes[] = {512, 100, 1, 512, 37, 512, 512, 300};
    for (int start = 0, k = 0; start < frames; ++k)
    {
        const int n = std::min (sizes[k % 8], frames - start);
        // The row is chosen once per block by its start. The block starting at 11618 still uses
        // the first row up to frame 12130, and the switched row begins there.
        const ParamRow& rowB = start < frames / 2 ? c.b : bLater;
        const dsp::FxPairSide sideA{io[0].data() + start, io[1].data() + start, c.a.data(), &transport};
        const dsp::FxPairSide sideB{io[2].data() + start, io[3].data() + start, rowB.data(), &offset};
        if (paired)
            a.processPair (b, sideA, c.orderA, sideB, c.orderB, n);
        else
        {
            a.process (sideA.left, sideA.right, n, sideA.padParams, c.orderA, sideA.transport);
            b.process (sideB.left, sideB.right, n, sideB.padParams, c.orderB, sideB.transport);
        }
        start += n;
    }
    return io;
}

TEST (FxChainPair, EachChainGetsTheBitsItGetsAlone)
{
    const std::uint64_t identity = ChainOrder::identityWord;
    // The lowest nibble is the first position, so this word runs slot 9 first and slot 0 last.
    const std::uint64_t reversed = 0x0123456789ull;
    ParamRow light;
    for (const char* id : {"flt_on", "eq_on", "cmp_on", "rev_on"})
        light.set (id, 1.0f);
    ParamRow otherModels = allOn();
    otherModels.set ("flt_type", 1.0f).set ("drv_model", 2.0f).set ("rev_model", 3.0f).set ("flt_cut", 900.0f);

    const std::array<PairCase, 5> cases{{
        {"every slot on, alike", allOn(), allOn(), identity, identity, false},
        {"every slot on, one side switching", allOn(), allOn(), identity, identity, true},
        {"other models on side b", allOn(), otherModels, identity, identity, true},
        {"four slots beside ten", light, allOn(), identity, identity, false},
        {"orders differ", allOn(), allOn(), identity, reversed, true},
    }};
    for (const auto& c : cases)
        forEachVectorForm (
            [&] (const char* form)
            {
                const auto alone = render (c, false);
                const auto paired = render (c, true);
                const std::string what = std::string (c.name) + " (" + form + ")";
                expectSameBits (paired[0], alone[0], what + ", a left");
                expectSameBits (paired[1], alone[1], what + ", a right");
                expectSameBits (paired[2], alone[2], what + ", b left");
                expectSameBits (paired[3], alone[3], what + ", b right");
            });
}

} // namespace
} // namespace tsr::test::fx
