#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// How the installer tells, through a handle it opened on a folder, a real folder from a link
// in its place (on Windows a reparse point: a junction or a symbolic link).

namespace ovrix::setup
{

namespace files
{
/** Makes the installer's look at a folder it opened on Windows report a reparse point for the
    paths the function picks, until it is set back to an empty function. A seam for tests:
    wine makes no junction, and opens a Unix link's target even when asked for the link
    itself, so its handles never show one. There the test puts a Unix link in the folder's
    place, which leads on as a junction does, and the seam tells the installer what Windows
    would. Elsewhere a link is refused as itself (O_NOFOLLOW), and the seam is not asked. */
void setReparsePointHook (std::function<bool (const juce::File&)> shows);
} // namespace files

#if JUCE_WINDOWS
/** Opens a folder for listing and holds it: without delete sharing, so no one may rename,
    delete or replace it while the handle is open. As itself (FILE_FLAG_OPEN_REPARSE_POINT)
    when `asItself`, through a link otherwise. INVALID_HANDLE_VALUE when it cannot be opened,
    with the reason in GetLastError; CloseHandle closes it. */
void* holdFolder (const juce::File& folder, bool asItself);

/** The attributes of what the handle, opened on the path, names (GetFileInformationByHandle),
    with FILE_ATTRIBUTE_REPARSE_POINT where the seam shows one; nothing when they cannot be
    read. */
std::optional<unsigned long> attributesOf (void* handle, const juce::File& path);

/** True for the attributes of a folder that, when `asItself`, is no reparse point. */
bool isFolder (std::optional<unsigned long> attributes, bool asItself);
#endif

} // namespace ovrix::setup
