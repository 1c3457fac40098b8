/*
 * Hands files to the desktop: on Windows through the Shell API, elsewhere through JUCE, where
 * starting a program is refused. The methods keep no state, so one shared constant instance serves
 * the callers of system().
 */
#include "DesktopShell.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
 #include <shlobj.h>
#endif

namespace tsr::platform
{

#if JUCE_WINDOWS
bool DesktopShell::startProgram (const juce::File& program) const
{
    const auto path = program.getFullPathName();
    const auto result = ShellExecuteW (nullptr, nullptr, path.toWideCharPointer(), nullptr, nullptr, SW_SHOWDEFAULT);
    // ShellExecuteW returns a number dressed as a handle: values above 32 mean success, so 2, file
    // not found, gives false.
    return reinterpret_cast<INT_PTR> (result) > 32;
}

void DesktopShell::showInFolder (const juce::File& file) const
{
    // Looked up by name each time: an old or trimmed Shell32 simply shows nothing.
    using CreateFromPath = PIDLIST_ABSOLUTE (WINAPI*) (PCWSTR);
    using OpenAndSelect = HRESULT (WINAPI*) (PCIDLIST_ABSOLUTE, UINT, PCUITEMID_CHILD_ARRAY, DWORD);
    using FreeList = void (WINAPI*) (PIDLIST_RELATIVE);

    const auto shell32 = LoadLibraryW (L"Shell32.dll");
    if (shell32 == nullptr)
        return;

    const auto create = reinterpret_cast<CreateFromPath> (reinterpret_cast<void*> (GetProcAddress (shell32, "ILCreateFromPathW")));
    const auto open = reinterpret_cast<OpenAndSelect> (reinterpret_cast<void*> (GetProcAddress (shell32, "SHOpenFolderAndSelectItems")));
    const auto release = reinterpret_cast<FreeList> (reinterpret_cast<void*> (GetProcAddress (shell32, "ILFree")));

    if (create != nullptr && open != nullptr && release != nullptr)
    {
        if (auto list = create (file.getFullPathName().toWideCharPointer()))
        {
            // With a count of zero the list names the item itself, and the shell opens its parent
            // folder with it selected.
            open (list, 0, nullptr, 0);
            release (list);
        }
    }

    // The three pointers lead into this module, so it is let go only after their last call.
    FreeLibrary (shell32);
}
#else
bool DesktopShell::startProgram (const juce::File&) const
{
    return false;
}

void DesktopShell::showInFolder (const juce::File& file) const
{
    file.getParentDirectory().startAsProcess();
}
#endif

const DesktopShell& DesktopShell::system()
{
    static const DesktopShell shell;
    return shell;
}

} // namespace tsr::platform
