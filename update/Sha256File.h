#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>

namespace tsr
{

/** SHA-256 of a whole file as 64 lower-case hexadecimal digits, read in 1 MiB blocks
    (libsodium's incremental SHA-256). Empty when the file cannot be opened or read, or
    when stop holds after a block. afterBlock, when given, runs after every block. */
std::optional<juce::String> sha256OfFile (const juce::File& file, const std::atomic<bool>& stop,
                                          const std::function<void()>& afterBlock = {});

} // namespace tsr
