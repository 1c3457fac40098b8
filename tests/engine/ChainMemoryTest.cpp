#include "EngineTestSupport.h"
#include "fx/HeapInUse.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#if defined(__SANITIZE_THREAD__)
#define TSR_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TSR_UNDER_TSAN 1
#endif
#endif

namespace tsr::test::engine
{
namespace
{

#if defined(__GLIBC__) && !defined(TSR_UNDER_TSAN)
/** What the kernel says could still be allocated, in bytes; 0 when it does not say. */
std::size_t availableMemory()
{
    std::ifstream meminfo ("/proc/meminfo");
    std::string key;
    std::size_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes >> unit)
        if (key == "MemAvailable:")
            return kilobytes * 1024;
    return 0;
}
#endif

// Every loaded pad gets two chains (its own and the one that runs its sample slot's
// effects), each sized for 4096-frame blocks at the engine's rate. This prints what the
// chains of 16, 128 and 416 loaded pads hold at 48 and 96 kHz. The 128- and 416-pad figures
// take gigabytes and a minute, so they are taken only with TSR_MEASURE_ALL_PADS=1 in the
// environment and room for them on the machine.
TEST (ChainMemory, ChainsOfLoadedPadsAt48And96Kilohertz)
{
#if !defined(__GLIBC__) || defined(TSR_UNDER_TSAN)
    GTEST_SKIP() << "needs the GNU C library's heap statistics and a build without ThreadSanitizer";
#else
    for (const double rate : {48000.0, 96000.0})
    {
        double bytesPerPad = 0.0;
        for (const int numPads : {16, 128, 416})
        {
            const auto needed = (std::size_t) (bytesPerPad * numPads * 1.5);
            if (numPads > 16 &&
                (std::getenv ("TSR_MEASURE_ALL_PADS") == nullptr || needed > availableMemory()))
            {
                std::printf (
                    "Chains of %3d pads at %5.0f Hz: not measured (set TSR_MEASURE_ALL_PADS=1; about "
                    "%zu MiB needed, %zu MiB available)\n",
                    numPads, rate, needed >> 20, availableMemory() >> 20);
                continue;
            }

            auto pads = std::make_unique<PadTable>();
            auto sequencer = std::make_unique<SequencerModel>();
            auto mapping = std::make_unique<MidiMapping>();
            auto engine = std::make_unique<SamplerEngine> (*pads, *sequencer, *mapping);
            engine->prepare (rate, blockSize);

            const auto before = heapInUse();
            for (int p = 0; p < numPads; ++p)
                ASSERT_TRUE (engine->ensurePadChains (p).isEmpty());
            const auto held = heapInUse() - before;
            bytesPerPad = (double)held / numPads;

            std::printf ("Chains of %3d pads at %5.0f Hz: %11zu bytes (%7.1f MiB), %.2f MiB per pad\n",
                         numPads, rate, held, (double)held / (1024.0 * 1024.0),
                         bytesPerPad / (1024.0 * 1024.0));
            EXPECT_EQ (engine->numChains(), 2 * numPads);
            // At least the four 4096-frame buffers of each of the two chains.
            EXPECT_GE (held, (std::size_t)numPads * 2 * 4 * 4096 * sizeof (float));
        }
    }
#endif
}

} // namespace
} // namespace tsr::test::engine
