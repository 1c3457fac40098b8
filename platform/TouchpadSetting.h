#pragma once

#include <optional>

// The system's precision-touchpad scroll direction, which decides which way a two-finger
// swipe turns a value. Read through here so the rest of the instrument never names the
// registry.
namespace tsr::platform
{

/** The user's touchpad scroll-direction setting (Windows: the DWORD "ScrollDirection" under
    HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\PrecisionTouchPad). None when
    the value is missing or unreadable, and always none on other systems. */
std::optional<int> touchpadScrollDirection();

} // namespace tsr::platform
