#pragma once

#include <xmmintrin.h>

// The processor's floating-point mode, set by hand: the instrument runs every block with
// flush-to-zero and denormals-are-zero on, and a test or benchmark that wants to see what a
// module does without them switches them off here. The mode belongs to the calling thread.
namespace tsr::test
{

/** Sets flush-to-zero and denormals-are-zero on or off for the life of the object, then puts
    the thread's previous mode back. */
class ScopedFlushToZero
{
public:
    explicit ScopedFlushToZero (bool on) noexcept : saved (_mm_getcsr())
    {
        _mm_setcsr (on ? (saved | modeBits) : (saved & ~modeBits));
    }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;

private:
    static constexpr unsigned modeBits = 0x8040u; // FTZ (bit 15) and DAZ (bit 6)
    unsigned saved;
};

/** The processor's sticky "denormal operand" flag: cleared by clear(), raised by any SSE
    arithmetic that reads a subnormal number while denormals-are-zero is off, which is the
    slow path a decaying tail must never take. */
struct DenormalFlag
{
    static void clear() noexcept { _mm_setcsr (_mm_getcsr() & ~denormalBit); }
    static bool raised() noexcept { return (_mm_getcsr() & denormalBit) != 0; }

    static constexpr unsigned denormalBit = 0x0002u; // DE (bit 1)
};

} // namespace tsr::test
