#include "engine/dsp/WideVectors.h"

#include <atomic>

namespace tsr::dsp
{
namespace
{
bool detect() noexcept
{
    // GCC's check also asks the system whether it saves the 256-bit registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

// Worked out during static initialisation, before any audio thread runs, so no call from
// the audio thread ever waits on a first-use guard.
const bool available = detect();
std::atomic<bool> allowed{true};
} // namespace

bool wideVectorsAvailable() noexcept
{
    return available;
}

bool useWideVectors() noexcept
{
    return available && allowed.load (std::memory_order_relaxed);
}

void allowWideVectors (bool allow) noexcept
{
    allowed.store (allow, std::memory_order_relaxed);
}

NarrowVectorsScope::NarrowVectorsScope() noexcept : was (allowed.load (std::memory_order_relaxed))
{
    allowWideVectors (false);
}

NarrowVectorsScope::~NarrowVectorsScope()
{
    allowWideVectors (was);
}

} // namespace tsr::dsp
