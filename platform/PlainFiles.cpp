#include "PlainFiles.h"

#include "PlatformPaths.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tsr::platform
{

std::optional<juce::MemoryBlock> readPlainFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;

#if JUCE_WINDOWS
    if (isWindowsDeviceName (file.getFileName()))
        return std::nullopt;

    // FILE_FLAG_OPEN_REPARSE_POINT opens a link as itself, which is then refused.
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;

    BY_HANDLE_FILE_INFORMATION info{};
    auto plain = GetFileType (handle) == FILE_TYPE_DISK && GetFileInformationByHandle (handle, &info) &&
                 (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                 info.nFileSizeHigh == 0 && info.nFileSizeLow <= maxBytes;

    if (plain)
    {
        bytes.setSize (info.nFileSizeLow);
        DWORD count = 0;
        plain = info.nFileSizeLow == 0 ||
                (ReadFile (handle, bytes.getData(), info.nFileSizeLow, &count, nullptr) &&
                 count == info.nFileSizeLow);
    }

    CloseHandle (handle);
#else
    const auto path = file.getFullPathName().toRawUTF8();
    struct stat named = {};

    if (lstat (path, &named) != 0 || !S_ISREG (named.st_mode) || (size_t)named.st_size > maxBytes)
        return std::nullopt;

    // Swapped for a FIFO or a link since it was looked at: O_NONBLOCK does not wait on the
    // first, O_NOFOLLOW refuses the second, and the file opened must be the one looked at.
    const auto descriptor = open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return std::nullopt;

    struct stat opened = {};
    auto plain = fstat (descriptor, &opened) == 0 && S_ISREG (opened.st_mode) &&
                 opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
                 (size_t)opened.st_size <= maxBytes;

    if (plain)
    {
        // One byte more than allowed tells a file that grew meanwhile.
        bytes.setSize (maxBytes + 1);
        size_t filled = 0;

        while (filled < bytes.getSize())
        {
            const auto count =
                read (descriptor, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

            if (count < 0 && errno == EINTR)
                continue;

            if (count <= 0)
            {
                plain = count == 0;
                break;
            }

            filled += (size_t)count;
        }

        plain = plain && filled <= maxBytes;
        bytes.setSize (filled);
    }

    close (descriptor);
#endif

    if (!plain)
        return std::nullopt;

    return bytes;
}

} // namespace tsr::platform
