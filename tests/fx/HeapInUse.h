#pragma once

#include <cstddef>
#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>

namespace tsr::test
{

/** Bytes of heap in use, large mapped blocks included: the growth over a call is what it
    allocated and kept. */
inline std::size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace tsr::test
#endif
