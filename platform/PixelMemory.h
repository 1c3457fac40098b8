#pragma once

#include <cstddef>

// Memory for the editor's large pictures (the chassis relief, the grain), which are made anew
// each time the first editor of a session opens and dropped when the last one closes. The
// system backs fresh memory page by page as it is first written, and where that costs much
// (small pages, virtual machines) filling a picture of several megabytes spends more time on
// it than on the drawing. Here such memory comes in large pages where the system offers them.
namespace tsr::platform
{

/** A block of at least the given number of bytes, zeroed, or nullptr when none is to be had.
    Linux: mapped memory advised for transparent huge pages when the block spans one.
    Windows: committed virtual memory. */
void* allocatePixelMemory (std::size_t bytes) noexcept;

/** Gives back a block from allocatePixelMemory with the size it was asked for. */
void freePixelMemory (void* block, std::size_t bytes) noexcept;

} // namespace tsr::platform
