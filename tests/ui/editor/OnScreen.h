#pragma once

#include <juce_core/juce_core.h>

namespace tsr::test
{

/** Whether this program may put windows on the screen. Not under wine's "null" graphics
    driver: there the framework's display-refresh code finds no output on the graphics adapter
    and reads through a null pointer as the first window opens. Tests that need a window on the
    screen skip themselves there; on Windows itself and on Linux they run. */
inline bool windowsCanBeShown()
{
#if JUCE_WINDOWS
    juce::DynamicLibrary ntdll ("ntdll.dll");
    return ntdll.getFunction ("wine_get_version") == nullptr;
#else
    return true;
#endif
}

} // namespace tsr::test

/** Skips the running test where no window can be put on the screen. */
#define TSR_SKIP_WITHOUT_WINDOWS()                                                                           \
    if (!tsr::test::windowsCanBeShown())                                                                     \
    GTEST_SKIP() << "no window can be shown under wine's null graphics driver"
