#include "PixelMemory.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace tsr::platform
{

#if defined(_WIN32)

void* allocatePixelMemory (std::size_t bytes) noexcept
{
    return VirtualAlloc (nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void freePixelMemory (void* block, std::size_t) noexcept
{
    if (block != nullptr)
        VirtualFree (block, 0, MEM_RELEASE);
}

#else

namespace
{
constexpr std::size_t hugePage = std::size_t{2} << 20;

/** The mapping behind a block: a huge page's worth more, so the block can start on a huge
    page boundary. */
std::size_t mappedSize (std::size_t bytes) noexcept
{
    return bytes + hugePage;
}

struct Header
{
    void* mapping;
};
} // namespace

void* allocatePixelMemory (std::size_t bytes) noexcept
{
    const auto size = mappedSize (bytes);
    void* mapping = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    // The block starts on the first huge page boundary after room for the header that finds
    // the mapping again.
    const auto start = reinterpret_cast<std::uintptr_t> (mapping) + sizeof (Header);
    const auto aligned = (start + hugePage - 1) & ~(std::uintptr_t) (hugePage - 1);
    auto* block = reinterpret_cast<void*> (aligned);
    reinterpret_cast<Header*> (aligned - sizeof (Header))->mapping = mapping;
    // Advice only: where huge pages are off the block is simply backed page by page.
    madvise (block, bytes, MADV_HUGEPAGE);
    return block;
}

void freePixelMemory (void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    const auto aligned = reinterpret_cast<std::uintptr_t> (block);
    munmap (reinterpret_cast<Header*> (aligned - sizeof (Header))->mapping, mappedSize (bytes));
}

#endif

} // namespace tsr::platform
