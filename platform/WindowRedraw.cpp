#include "WindowRedraw.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tsr::platform
{

void redrawWindowNow (void* nativeHandle)
{
#if defined(_WIN32)
    if (nativeHandle != nullptr)
        RedrawWindow (static_cast<HWND> (nativeHandle), nullptr, nullptr,
                      RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
#else
    (void)nativeHandle;
#endif
}

} // namespace tsr::platform
