#pragma once

#include <juce_core/juce_core.h>

namespace tsr::platform
{

/** What the update dialog asks of the desktop shell: start a downloaded program as a process
    of its own, and show a file selected in the file manager. The dialog reaches the shell only
    through this, so a test puts in a shell that records instead of starting anything. */
class DesktopShell
{
public:
    virtual ~DesktopShell() = default;

    /** Starts the program with the shell's default verb, no parameters and no working folder;
        true when the shell reports it started. On Windows ShellExecuteW; elsewhere nothing
        starts, since the setup program is a Windows program. */
    virtual bool startProgram (const juce::File& program) const;

    /** Opens a file-manager window with the file selected. On Windows through Shell32's
        ILCreateFromPathW, SHOpenFolderAndSelectItems and ILFree, looked up at each use (nothing
        happens when one is missing); elsewhere the file manager shows its folder. */
    virtual void showInFolder (const juce::File& file) const;

    /** The machine's own shell. */
    static const DesktopShell& system();
};

} // namespace tsr::platform
