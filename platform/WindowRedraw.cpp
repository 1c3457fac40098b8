/*
 * Passes a native handle, taken as an HWND on Windows, to the window system to repaint or locate
 * that window.
 */
#include "WindowRedraw.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tsr::platform
{

void redrawWindowNow (void* nativeHandle)
{
#if defined(_WIN32)
    // RedrawWindow takes a null handle to mean the desktop window.
    if (nativeHandle != nullptr)
        RedrawWindow (static_cast<HWND> (nativeHandle), nullptr, nullptr,
                      RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
#else
    (void)nativeHandle;
#endif
}

bool windowOriginOnScreen (void* nativeHandle, int& x, int& y)
{
#if defined(_WIN32)
    // Converted in place; x and y stay untouched on failure.
    POINT origin{0, 0};
    if (nativeHandle == nullptr || !ClientToScreen (static_cast<HWND> (nativeHandle), &origin))
        return false;
    x = (int)origin.x;
    y = (int)origin.y;
    return true;
#else
    (void)nativeHandle;
    (void)x;
    (void)y;
    return false;
#endif
}

} // namespace tsr::platform
