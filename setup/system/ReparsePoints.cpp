#include "ReparsePoints.h"

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace ovrix::setup
{
namespace
{
std::function<bool (const juce::File&)>& reparsePointHook()
{
    static std::function<bool (const juce::File&)> hook;
    return hook;
}
} // namespace

void files::setReparsePointHook (std::function<bool (const juce::File&)> shows)
{
    reparsePointHook() = std::move (shows);
}

#if JUCE_WINDOWS

void* holdFolder (const juce::File& folder, bool asItself)
{
    // No FILE_SHARE_DELETE: while this handle is open, no one may rename or delete the folder,
    // which is what swapping it for a junction takes. The handle must ask for data access
    // (listing), since one that asks for attributes alone takes no part in the sharing check.
    return CreateFileW (folder.getFullPathName().toWideCharPointer(),
                        FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | (asItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0), nullptr);
}

std::optional<unsigned long> attributesOf (void* handle, const juce::File& path)
{
    BY_HANDLE_FILE_INFORMATION info{};

    if (GetFileInformationByHandle (handle, &info) == 0)
        return std::nullopt;

    const auto& shows = reparsePointHook();
    return info.dwFileAttributes | (shows && shows (path) ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
}

bool isFolder (std::optional<unsigned long> attributes, bool asItself)
{
    return attributes.has_value() && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !(asItself && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

#endif

} // namespace ovrix::setup
