/*
 * Hashes a file block by block, so the buffer stays at one block whatever the file's size. The
 * length is measured once at the start, and a digest is returned only when exactly that many bytes
 * were read and none follow.
 */
#include "Sha256File.h"

#include "Sodium.h"

#include <sodium.h>

#include <vector>

namespace tsr
{

std::optional<juce::String> sha256OfFile (const juce::File& file, const std::atomic<bool>& stop,
                                          const std::function<void()>& afterBlock)
{
    constexpr size_t blockSize = 1048576;

    if (! sodiumReady())
        return std::nullopt;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return std::nullopt;

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    std::vector<unsigned char> block (blockSize);
    const auto length = stream.getTotalLength();
    juce::int64 done = 0;

    while (done < length)
    {
        const auto wanted = (int) juce::jmin ((juce::int64) blockSize, length - done);
        const auto got = stream.read (block.data(), wanted);

        // A short read means the rest is missing or unreadable, and the digest of a part would
        // look like any other.
        if (got != wanted)
            return std::nullopt;

        crypto_hash_sha256_update (&state, block.data(), (unsigned long long) got);
        done += got;

        // Runs before the flag is read, so a callback that sets the flag ends the hash at this
        // block, even the last. An empty file runs neither.
        if (afterBlock)
            afterBlock();

        if (stop.load())
            return std::nullopt;
    }

    // A file that grew while it was read is not the file that was measured.
    if (! stream.isExhausted())
        return std::nullopt;

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

} // namespace tsr
