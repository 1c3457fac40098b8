#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tsr
{

/** The order of a chain's ten effect modules: position i runs module slots[i] (0 Filter …
    9 Reverb). A row keeps it packed in one atomic 64-bit word, position i in bits 4i … 4i + 3,
    so the audio thread reads a whole order with one load. */
struct ChainOrder
{
    static constexpr int numSlots = 10;
    static constexpr std::uint64_t identityWord = 0x9876543210ull;

    std::array<int, numSlots> slots{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

    /** Whether the ten numbers are 0 … 9, each once. */
    constexpr bool isPermutation() const noexcept
    {
        unsigned seen = 0;
        for (int module : slots)
        {
            if (module < 0 || module >= numSlots || (seen & (1u << module)) != 0)
                return false;
            seen |= 1u << module;
        }
        return true;
    }

    /** The packed word; meaningful only for a permutation. */
    constexpr std::uint64_t pack() const noexcept
    {
        std::uint64_t word = 0;
        for (int i = 0; i < numSlots; ++i)
            word |= (std::uint64_t) (slots[(std::size_t)i] & 0xf) << (4 * i);
        return word;
    }

    constexpr bool operator== (const ChainOrder&) const = default;
};

/** The ten module numbers of a packed word; a word whose ten nibbles are not a permutation of
    0 … 9 (a number above 9 or a repeat) reads as the identity. */
constexpr ChainOrder unpackChainOrder (std::uint64_t word) noexcept
{
    ChainOrder order;
    for (int i = 0; i < ChainOrder::numSlots; ++i)
        order.slots[(std::size_t)i] = (int)((word >> (4 * i)) & 0xf);

    return order.isPermutation() ? order : ChainOrder{};
}

} // namespace tsr
