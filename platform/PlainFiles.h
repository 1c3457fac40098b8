#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading a file from a folder that someone else may be able to write to: whatever name is
// there may be a link to another file, a FIFO that never ends, or a device.

namespace tsr::platform
{

/** The bytes of a plain file: a regular file that is no link (on Windows no reparse point),
    no folder, FIFO or device, of at most maxBytes. Nothing when it is anything else or
    larger. Opening it never follows a link, never waits on a FIFO and never opens a device
    (elsewhere than Windows the name is looked at first, and the file opened is checked to be
    the one looked at; on Windows a device name such as CON or NUL is refused by name). */
std::optional<juce::MemoryBlock> readPlainFile (const juce::File& file, size_t maxBytes);

} // namespace tsr::platform
