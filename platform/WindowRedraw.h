#pragma once

// Asking the window system to repaint a window whole, at once, as it does when the window is
// uncovered, and where a window lies on the screen. Read through here so the rest of the
// instrument never names the window system.
namespace tsr::platform
{

/** Has the native window (a ComponentPeer's native handle) repainted whole before this returns.
    On Windows the framework's own repaints wait for the display's vertical blank, which a display
    without one (wine on a virtual X server) never gives; elsewhere it does nothing, the window's
    repaints going out on their own. */
void redrawWindowNow (void* nativeHandle);

/** Where the native window's client area (a ComponentPeer's component) begins on the screen, in
    the screen's own pixels, into x and y; true on Windows. At a display scale other than 100 %
    the framework gives positions in its units, rounded, which can miss the window's pixel by one;
    elsewhere it returns false and the framework's positions serve. */
bool windowOriginOnScreen (void* nativeHandle, int& x, int& y);

} // namespace tsr::platform
