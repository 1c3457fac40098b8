#pragma once

#include <bit>
#include <cstdint>

// Results that must match to the bit are compared as raw patterns, which also tells -0 from 0
// and keeps NaN equal to NaN.
namespace tsr::test
{

inline std::uint32_t bits (float x)
{
    return std::bit_cast<std::uint32_t> (x);
}

inline std::uint64_t bits (double x)
{
    return std::bit_cast<std::uint64_t> (x);
}

} // namespace tsr::test
