#include "engine/dsp/ChorusModule.h"
#include "engine/dsp/DelayModule.h"
#include "engine/dsp/ReverbModule.h"

#include "HeapInUse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace tsr::dsp
{
namespace
{

/** Bytes of a float delay line of at least `frames`: the next power of two. */
[[maybe_unused]] std::size_t lineBytes (double frames)
{
    std::size_t length = 1;
    while ((double)length < frames)
        length <<= 1;
    return length * sizeof (float);
}

// Every loaded pad owns two chains, so these lines set the memory of a full project. The
// heap growth over one prepare must be the delay lines the modules' sizing rules give, with
// no more than the allocator's own bookkeeping on top:
//   chorus  one line of 16 + 0.03 r frames
//   delay   two lines of 72 + 2.5 r, four all-pass lines of 20 + 0.02 r
//   reverb  eight tank lines of 72 + 0.2 r, eight in-loop all-passes of 20 + 0.012 r, the
//           pre-delay of 16 + 0.26 r, the early reflections of 16 + 0.13 r and four input
//           all-passes of 20 + 0.03 r
TEST (TimeFxMemory, PrepareAllocatesTheSizedLinesOnly)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "heap statistics need the GNU C library";
#else
    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<FxModule>()> make;
        std::function<std::size_t (double)> expected;
    };
    const std::array<Kind, 3> kinds{{
        {"ChorusModule", [] { return std::make_unique<ChorusModule>(); },
         [] (double r) { return lineBytes (16 + (int)(0.03 * r)); }},
        {"DelayModule", [] { return std::make_unique<DelayModule>(); },
         [] (double r)
         { return 2 * lineBytes (72 + (int)(2.5 * r)) + 4 * lineBytes (20 + (int)(0.02 * r)); }},
        {"ReverbModule", [] { return std::make_unique<ReverbModule>(); },
         [] (double r)
         {
             return 8 * lineBytes (72 + (int)(0.2 * r)) + 8 * lineBytes (20 + (int)(0.012 * r)) +
                    lineBytes (16 + (int)(0.26 * r)) + lineBytes (16 + (int)(0.13 * r)) +
                    4 * lineBytes (20 + (int)(0.03 * r));
         }},
    }};

    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const auto& kind : kinds)
        {
            auto module = kind.make();
            const auto before = test::heapInUse();
            module->prepare (rate, 4096);
            const auto grown = test::heapInUse() - before;
            const auto expected = kind.expected (rate);
            std::printf ("%-13s at %6.0f Hz: %8zu bytes in prepare\n", kind.name, rate, grown);
            EXPECT_GE (grown, expected) << kind.name << " at " << rate;
            EXPECT_LE (grown, expected + 32 * 4096) << kind.name << " at " << rate;
        }
    }
#endif
}

} // namespace
} // namespace tsr::dsp
