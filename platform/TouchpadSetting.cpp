/*
 * Opens the key for query alone, reads one DWORD and closes the key before judging the result, so
 * neither outcome leaves the handle open.
 */
#include "TouchpadSetting.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tsr::platform
{

std::optional<int> touchpadScrollDirection()
{
#if defined(_WIN32)
    HKEY key = nullptr;
    if (RegOpenKeyExW (HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\PrecisionTouchPad",
                       0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // size goes in as the room in value and comes back as the bytes stored.
    DWORD type = 0, value = 0, size = sizeof (value);
    const auto result =
        RegQueryValueExW (key, L"ScrollDirection", nullptr, &type, reinterpret_cast<BYTE*> (&value), &size);
    RegCloseKey (key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof (value))
        return std::nullopt;
    return (int)value;
#else
    return std::nullopt;
#endif
}

} // namespace tsr::platform
