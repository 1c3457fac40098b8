#pragma once

#include <array>
#include <cstdint>

// What the colour module's analog spread must be for a chain id, worked out from the seeding
// rule rather than by the module's own code.
namespace tsr::test::fx
{

/** The analog spread a chain id gives, drawn here from the seeding rule: seed = id × 0x9e3779b1
    XOR 0xc0105eed; per channel 24 bit errors then 2 tolerances; one more step is the drift
    seed. */
struct ExpectedSpread
{
    std::array<std::array<float, 26>, 2> values;
    std::uint32_t driftSeed;
};

inline ExpectedSpread expectedSpread (int chainId)
{
    std::uint32_t x = (std::uint32_t)chainId * 0x9e3779b1u ^ 0xc0105eedu;
    if (x == 0)
        x = 0x01234567u;
    const auto step = [&x]
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    ExpectedSpread e{};
    for (auto& channel : e.values)
        for (auto& v : channel)
            v = (float)((double)(step() >> 8) / 8388608.0 - 1.0);
    e.driftSeed = step();
    return e;
}

} // namespace tsr::test::fx
