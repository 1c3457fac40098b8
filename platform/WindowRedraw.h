#pragma once

// Asking the window system to repaint a window whole, at once, as it does when the window is
// uncovered. Read through here so the rest of the instrument never names the window system.
namespace tsr::platform
{

/** Has the native window (a ComponentPeer's native handle) repainted whole before this returns.
    On Windows the framework's own repaints wait for the display's vertical blank, which a display
    without one (wine on a virtual X server) never gives; elsewhere it does nothing, the window's
    repaints going out on their own. */
void redrawWindowNow (void* nativeHandle);

} // namespace tsr::platform
