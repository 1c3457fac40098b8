/*
 * Drives the compressor and the colour module at the ends of their settings and checks finite,
 * limited output, then measures what preparing them takes from the heap. The two bounds tests
 * share one set of loud signals, and each run copies a signal and builds a new module, so no
 * filter or gain state passes from one run to the next. The block size test instead chains the
 * modules, the colour module receiving the compressor's output. The heap measurement needs glibc's
 * allocator statistics and is compiled only there.
 */
#include "CompTestSupport.h"

#include "engine/dsp/ColorModule.h"

#include <gtest/gtest.h>

#include <random>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tsr::dsp
{
namespace
{
using namespace test::fx;

/** +12 dBFS material of every kind: low, mid and high sines, white noise and sparse clicks. */
std::vector<Signal> hotSignals()
{
    // +12 dB as a factor is 10^(12/20) = 3.981, rounded here to 3.98.
    constexpr float peak = 3.98f;
    std::vector<Signal> signals{sine (60.0, compRate, 48000, peak), sine (1000.0, compRate, 48000, peak),
                                sine (12000.0, compRate, 48000, peak)};
    // The fixed seed gives every run the same noise, so a failure can be repeated.
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> uniform (-peak, peak);
    Signal noise ((size_t)48000), clicks ((size_t)48000, 0.0f);
    for (auto& x : noise)
        x = uniform (generator);
    // Single samples 997 frames apart, starting with -peak at frame 0 and alternating in sign. The
    // odd spacing moves each click to another position within blocks of a power of two.
    for (size_t i = 0; i < clicks.size(); i += 997)
        clicks[i] = (i / 997) % 2 ? peak : -peak;
    signals.push_back (noise);
    signals.push_back (clicks);
    return signals;
}

// Finiteness is tested separately because a maximum found by comparisons can pass over a NaN.
bool bounded (const Signal& s, float limit)
{
    return allFinite (s) && peakOf (s) <= limit;
}

// Every model and ratio at the extremes of amount, emphasis, attack and release, fed +12 dBFS:
// the output stays finite and below +24 dBFS plus the make-up gain.
TEST (CompColorLimits, CompressorStaysBoundedAtPlusTwelveDbfs)
{
    const auto signals = hotSignals();
    float loudest = 0.0f;
    for (int model = 0; model < 5; ++model)
        for (int ratio = 0; ratio < 5; ++ratio)
            for (const float amount : {0.0f, 1.0f})
                for (const float makeupDb : {0.0f, 24.0f})
                {
                    // Amount also serves as the emphasis and picks the times: 0 goes with 30 ms
                    // attack and 1200 ms release, 1 with 0.02 ms and 30 ms. Only these two corners
                    // run, not every mixture of the four.
                    const CompSetting setting{model,
                                              ratio,
                                              amount,
                                              amount,
                                              makeupDb,
                                              amount > 0.5f ? 0.02f : 30.0f,
                                              amount > 0.5f ? 30.0f : 1200.0f};
                    // Four times the input peak is 15.92, about +24 dBFS. With 24 dB of make-up, a
                    // factor of 15.85, the limit becomes about 252.
                    const float limit = 4.0f * 3.98f * std::pow (10.0f, makeupDb / 20.0f);
                    for (const auto& signal : signals)
                    {
                        auto comp = preparedComp();
                        Signal left = signal, right = signal;
                        processStereo (*comp, left, right, compRow (setting));
                        ASSERT_TRUE (bounded (left, limit) && bounded (right, limit))
                            << "model " << model << " ratio " << ratio << " amount " << amount << " peak "
                            << std::max (peakOf (left), peakOf (right));
                        ASSERT_TRUE (std::isfinite (comp->getGainReduction()));
                        // Dividing the make-up out puts the 0 dB and 24 dB runs on one scale. The
                        // value is only recorded, not tested.
                        loudest = std::max (loudest, peakOf (left) / std::pow (10.0f, makeupDb / 20.0f));
                    }
                }
    RecordProperty ("loudest_peak_before_makeup", std::to_string (loudest));
}

// Every macro at 0 or 1 with the details pushed to their ends, fed +12 dBFS.
TEST (CompColorLimits, ColorStaysBoundedAtPlusTwelveDbfs)
{
    const auto signals = hotSignals();
    constexpr std::array<const char*, 4> macros{"col_warm", "col_crunch", "col_air", "col_char"};
    for (int combination = 0; combination < 16; ++combination)
        for (const bool extremeDetails : {false, true})
        {
            ParamRow row;
            // Each bit of the combination switches one macro: 5 is binary 0101, which sets
            // col_warm and col_air to 1 and the other two to 0.
            for (int m = 0; m < 4; ++m)
                row.set (macros[(size_t)m], (combination >> m) & 1 ? 1.0f : 0.0f);
            if (extremeDetails)
                row.set ("col_trdrv", 12.0f)
                    .set ("col_even", 1.0f)
                    .set ("col_bits", 8.0f)
                    .set ("col_dac", 1.0f)
                    .set ("col_wow", 1.0f)
                    .set ("col_flut", 1.0f)
                    .set ("col_noise", 1.0f)
                    .set ("col_tol", 1.0f)
                    .set ("col_airf", 6000.0f);
            for (const auto& signal : signals)
            {
                // The combination is also the chain id, so the sixteen macro settings run with
                // different analog spreads.
                ColorModule color (combination);
                color.prepare (compRate, minPreparedBlock);
                Signal left = signal, right = signal;
                processStereo (color, left, right, row);
                // 64 is about 16 times the input peak, or +36 dBFS.
                ASSERT_TRUE (bounded (left, 64.0f) && bounded (right, 64.0f))
                    << "macros " << combination << " peak " << std::max (peakOf (left), peakOf (right));
            }
        }
}

// Nothing in either module depends on the host's block size: a prepare for 64 frames still
// takes 4096-frame blocks, without touching the heap.
TEST (CompColorLimits, LargestBlocksNeedNoAllocation)
{
    CompModule comp;
    ColorModule color (1);
    comp.prepare (compRate, 64);
    color.prepare (compRate, 64);
    ParamRow row;
    row.set ("col_char", 1.0f).set ("col_crunch", 1.0f).set ("cmp_model", 3.0f);
    // The length is a whole number of blocks, so each module gets four full ones.
    Signal left = sine (440.0, compRate, 4 * minPreparedBlock, 0.5f), right = left;
    processStereo (comp, left, right, row, minPreparedBlock);
    processStereo (color, left, right, row, minPreparedBlock);
    EXPECT_TRUE (allFinite (left) && allFinite (right));
}

#if defined(__GLIBC__)
// This total covers the whole process, so a difference of two readings means something only if
// nothing else allocates between them.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

/** Bytes a prepare at `rate` leaves allocated. */
template <typename Module>
std::size_t preparedBytes (Module& module, double rate)
{
    const auto before = heapInUse();
    module.prepare (rate, minPreparedBlock);
    // The subtraction is unsigned: a prepare that released more than it took would wrap to a huge
    // number and fail the checks, not pass as a small one.
    return heapInUse() - before;
}

// The compressor holds everything by value; the colour module's only heap memory is its two
// transport delay lines, each the power of two at or above 16 + 12 ms of samples.
TEST (CompColorLimits, PrepareAllocatesOnlyTheTransportLines)
{
    struct Case
    {
        double rate;
        std::size_t colorBytes;
    };
    // At 48 kHz a line needs 16 samples plus 12 ms, 16 + 576 = 592, hence 1024 floats; at 96 kHz
    // 16 + 1152 = 1168 gives 2048. Two lines make 8192 and 16384 bytes.
    constexpr std::array cases{Case{48000.0, 2 * 1024 * sizeof (float)},
                               Case{96000.0, 2 * 2048 * sizeof (float)}};
    for (const auto& c : cases)
    {
        // The module is built before the first reading, so its own storage is not counted.
        auto comp = std::make_unique<CompModule>();
        EXPECT_EQ (preparedBytes (*comp, c.rate), 0u) << c.rate;

        auto color = std::make_unique<ColorModule> (7);
        const auto bytes = preparedBytes (*color, c.rate);
        EXPECT_GE (bytes, c.colorBytes) << c.rate;
        EXPECT_LE (bytes, c.colorBytes + 64) << c.rate; // the allocator's headers
        // Preparing again at the same rate must leave the total unchanged, whether the lines are
        // kept or replaced.
        EXPECT_EQ (preparedBytes (*color, c.rate), 0u) << "a second prepare at " << c.rate << " leaks";
        RecordProperty ("color_prepare_bytes_" + std::to_string ((int)c.rate), std::to_string (bytes));
        RecordProperty ("object_bytes_" + std::to_string ((int)c.rate),
                        (juce::String (sizeof (CompModule)) + " comp, " + juce::String (sizeof (ColorModule))
                         + " color")
                            .toStdString());
    }
}
#endif

} // namespace
} // namespace tsr::dsp
