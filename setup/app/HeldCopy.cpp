/*
 * Pins a file by opening it once and compares its content with an original through that same
 * handle, so a file swapped in under the same path later is not what gets compared. A failed open
 * is kept as a null handle or a negative descriptor, and matches then answers false.
 */
#include "HeldCopy.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ovrix::setup
{

HeldCopy::HeldCopy (const juce::File& file)
{
#if JUCE_WINDOWS
    const auto h = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null; turning it into null leaves
    // one value to test for.
    handle = h == INVALID_HANDLE_VALUE ? nullptr : h;
#else
    descriptor = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
#endif
}

HeldCopy::~HeldCopy()
{
#if JUCE_WINDOWS
    if (handle != nullptr)
        CloseHandle (handle);
#else
    if (descriptor >= 0)
        close (descriptor);
#endif
}

// Reads on from the handle's position, which is the file's start just after opening. An original
// of 70000 bytes takes a round of 65536, one of 4464 and a last one for the end.
bool HeldCopy::matches (const juce::File& original) const
{
    juce::FileInputStream expected (original);

    if (! expected.openedOk())
        return false;

    constexpr int bufferSize = 65536;
    juce::HeapBlock<char> held (bufferSize), wanted (bufferSize);

    // Reads into the buffer at an offset; a read may come back short before the file's end.
    const auto readHeld = [this, &held] (int offset, int bytes) -> int
    {
#if JUCE_WINDOWS
        DWORD count = 0;
        return handle != nullptr && ReadFile (handle, held + offset, static_cast<DWORD> (bytes), &count, nullptr)
                   ? static_cast<int> (count)
                   : -1;
#else
        return descriptor >= 0 ? static_cast<int> (read (descriptor, held + offset, static_cast<size_t> (bytes))) : -1;
#endif
    };

#if ! JUCE_WINDOWS
    struct stat info {};
    if (descriptor < 0 || fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
#endif

    for (;;)
    {
        const auto wantedCount = expected.read (wanted, bufferSize);

        if (wantedCount < 0)
            return false;

        // A copy with one byte more has matched so far but returns 1 here; an unopened one returns
        // -1, so it fails even against an empty original.
        if (wantedCount == 0)
            return readHeld (0, 1) == 0; // the copy must end where the original does

        auto heldCount = 0;

        while (heldCount < wantedCount)
        {
            const auto got = readHeld (heldCount, wantedCount - heldCount);

            // Zero means the copy is shorter than the original, a negative count that the read
            // failed.
            if (got <= 0)
                return false;

            heldCount += got;
        }

        if (std::memcmp (held, wanted, static_cast<size_t> (wantedCount)) != 0)
            return false;
    }
}

} // namespace ovrix::setup
