#include "engine/dsp/WideVectors.h"

#include <atomic>

namespace tsr::dsp
{
namespace
{
struct Features
{
    bool wide, fused;
};

Features detect() noexcept
{
    // GCC's check also asks the system whether it saves the 256-bit registers.
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports ("avx2") != 0;
    return {avx2, avx2 && __builtin_cpu_supports ("fma") != 0};
}

// Worked out during static initialisation, before any audio thread runs, so no call from
// the audio thread ever waits on a first-use guard.
const Features available = detect();
std::atomic<bool> wideAllowed{true};
std::atomic<bool> fusedAllowed{true};
} // namespace

bool wideVectorsAvailable() noexcept
{
    return available.wide;
}

bool fusedVectorsAvailable() noexcept
{
    return available.fused;
}

bool useWideVectors() noexcept
{
    return available.wide && wideAllowed.load (std::memory_order_relaxed);
}

bool useFusedVectors() noexcept
{
    return available.fused && wideAllowed.load (std::memory_order_relaxed) &&
           fusedAllowed.load (std::memory_order_relaxed);
}

void allowWideVectors (bool allow) noexcept
{
    wideAllowed.store (allow, std::memory_order_relaxed);
}

void allowFusedVectors (bool allow) noexcept
{
    fusedAllowed.store (allow, std::memory_order_relaxed);
}

VectorForm vectorForm() noexcept
{
    return useFusedVectors() ? VectorForm::fused : useWideVectors() ? VectorForm::wide : VectorForm::plain;
}

NarrowVectorsScope::NarrowVectorsScope() noexcept : was (wideAllowed.load (std::memory_order_relaxed))
{
    allowWideVectors (false);
}

NarrowVectorsScope::~NarrowVectorsScope()
{
    allowWideVectors (was);
}

UnfusedVectorsScope::UnfusedVectorsScope() noexcept : was (fusedAllowed.load (std::memory_order_relaxed))
{
    allowFusedVectors (false);
}

UnfusedVectorsScope::~UnfusedVectorsScope()
{
    allowFusedVectors (was);
}

} // namespace tsr::dsp
