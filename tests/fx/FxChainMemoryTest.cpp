#include "ChainTestSupport.h"
#include "HeapInUse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace tsr::test::fx
{
namespace
{

// Every loaded pad owns two chains, so one chain's memory times two sets what a full project
// costs. Built: the object and its ten modules; prepared: the four block buffers and every
// module's lines. Preparing again at the same rate must not grow the heap.
TEST (FxChainMemory, OneChainAt48And96Kilohertz)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "heap statistics need the GNU C library";
#else
    for (const double rate : {48000.0, 96000.0})
    {
        const auto beforeBuild = heapInUse();
        auto chain = std::make_unique<dsp::FxChain> (3);
        const auto built = heapInUse() - beforeBuild;
        chain->prepare (rate, chainBlock);
        const auto prepared = heapInUse() - beforeBuild - built;
        chain->prepare (rate, chainBlock);
        const auto again = heapInUse() - beforeBuild - built;

        std::printf (
            "FxChain at %6.0f Hz: object %zu bytes, built %zu bytes, prepare %zu bytes, total %.2f MiB\n",
            rate, sizeof (dsp::FxChain), built, prepared, (double)(built + prepared) / (1024.0 * 1024.0));
        EXPECT_GE (built, sizeof (dsp::FxChain));
        EXPECT_GE (prepared, 4 * dsp::minPreparedBlock * sizeof (float));
        EXPECT_LE (again, prepared + 64 * 1024) << "preparing again leaks";
    }
#endif
}

} // namespace
} // namespace tsr::test::fx
