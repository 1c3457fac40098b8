#include "EngineTestSupport.h"

#include <bit>
#include <memory>

namespace tsr::test::engine
{
namespace
{

// The engine runs its pads' chains two at a time. That must be invisible: the same output,
// meters and retirements, to the bit, as running each chain alone, whatever mix of chains the
// block holds (an odd number, slot chains on some pads only, other models and orders, a pad
// whose effects are off, one that retires mid-way).
struct Rig
{
    explicit Rig (bool pair) : engine (pads, sequencer, mapping)
    {
        defaultPadNotes (mapping);
        engine.prepare (engineRate, 512);
        engine.pairChainsForTesting (pair);
        left.assign (SamplerEngine::maxBlockSize, 0.0f);
        right.assign (SamplerEngine::maxBlockSize, 0.0f);
        midiOut.ensureSize (8192);

        constexpr int slot = 1;
        for (int pad = 0; pad < 5; ++pad)
        {
            auto sample = sineAsset (pad == 4 ? 3000 : 40000, 180.0 + 70.0 * pad);
            if (pad < 3)
                sample->bankSlot.store (slot);
            pads.setPadSample (pad, sample, 0, 0);
            EXPECT_TRUE (engine.ensurePadChains (pad).isEmpty());
            samples.push_back (sample);
            if (pad != 4)
                for (const char* id : {"flt_on", "eq_on", "cmp_on", "drv_on", "col_on", "exc_on", "lof_on",
                                       "cho_on", "dly_on", "rev_on"})
                    set (pad, id, 1.0f);
        }
        for (const char* id : {"flt_on", "drv_on", "rev_on"})
            set (PadTable::firstSlotRow + slot, id, 1.0f);
        set (1, "flt_type", 2.0f);
        set (1, "drv_model", 3.0f);
        set (2, "flt_cut", 700.0f);
        set (2, "dly_sync", 1.0f);
        pads.row (3).chainOrder.store (0x0123456789ull);
    }

    void set (int row, const char* id, float value) { pads.setParam (row, paramIndexForId (id), value); }

    void push (std::uint8_t kind, int pad)
    {
        EngineCommand c;
        c.kind = kind;
        c.pad = pad;
        c.velocity = 0.8f;
        engine.pushCommand (c);
    }

    void block (int frames)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        midiOut.clear();
        runOnAudioThread ([&] { engine.process (left.data(), right.data(), 0, frames, midiOut, {}); });
        engine.midiInput().clear();
    }

    PadTable pads;
    SequencerModel sequencer;
    MidiMapping mapping;
    SamplerEngine engine;
    std::vector<float> left, right;
    juce::MidiBuffer midiOut;
    std::vector<SampleAsset::Ptr> samples;
};

TEST (ChainPairing, GivesTheBitsAndMetersOfChainsRunAlone)
{
    auto paired = std::make_unique<Rig> (true);
    auto alone = std::make_unique<Rig> (false);
    constexpr int sizes[] = {512, 64, 1, 300, 512, 17};
    for (int b = 0; b < 240; ++b)
    {
        for (auto* rig : {paired.get(), alone.get()})
        {
            if (b == 0)
                for (int pad = 0; pad < 5; ++pad)
                    rig->push (EngineCommand::noteOn, pad);
            if (b == 20)
                rig->push (EngineCommand::noteOff, 2);
            if (b == 30)
                rig->set (1, "drv_on", 0.0f); // its drive fades out beside the other pads'
            rig->block (sizes[b % 6]);
        }
        const int frames = sizes[b % 6];
        for (int i = 0; i < frames; ++i)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (paired->left[(size_t)i]),
                       std::bit_cast<std::uint32_t> (alone->left[(size_t)i]))
                << "block " << b << ", frame " << i;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (paired->right[(size_t)i]),
                       std::bit_cast<std::uint32_t> (alone->right[(size_t)i]))
                << "block " << b << ", frame " << i;
        }
        for (int row : {0, 1, 2, 3, 4, PadTable::firstSlotRow + 1})
        {
            EXPECT_EQ (paired->pads.row (row).peak.load(), alone->pads.row (row).peak.load()) << b;
            EXPECT_EQ (paired->pads.row (row).gainReduction.load(), alone->pads.row (row).gainReduction.load())
                << b;
        }
        ASSERT_EQ (paired->engine.numActivePads(), alone->engine.numActivePads()) << b;
    }
    // The short sample's pad and the released one have retired by now; the others still ring.
    EXPECT_LT (paired->engine.numActivePads(), 5);
}

} // namespace
} // namespace tsr::test::engine
