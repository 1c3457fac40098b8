#include "SetupSystem.h"

#include "CommandLine.h"
#include "platform/PrivateFiles.h"
#include "setup/system/FileCalls.h"
#include "setup/system/WindowsCom.h"

#include <juce_events/juce_events.h>

#include <iostream>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <exdisp.h>
 #include <sddl.h>
 #include <shellapi.h>
 #include <shldisp.h>
 #include <shlguid.h>
 #include <shlobj.h>
#else
 #include <spawn.h>
 #include <sys/stat.h>
 #include <sys/wait.h>
extern char** environ;
#endif

namespace ovrix::setup
{
namespace
{
#if JUCE_WINDOWS
// The texts must outlive the structure's use.
void shellExecuteInfo (SHELLEXECUTEINFOW& info, const juce::String& file, const juce::String& parameters,
                       const wchar_t* verb, ULONG mask)
{
    info.cbSize = sizeof (info);
    info.fMask = mask;
    info.lpVerb = verb;
    info.lpFile = file.toWideCharPointer();
    info.lpParameters = parameters.toWideCharPointer();
    info.nShow = SW_SHOWNORMAL;
}

bool tokenIsElevated()
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;

    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    const auto ok = GetTokenInformation (token, TokenElevation, &elevation, sizeof (elevation), &size);
    CloseHandle (token);
    return ok && elevation.TokenIsElevated != 0;
}

// An elevated process must not start the user's viewer with its own rights: the document is
// handed to the desktop's shell, which runs as the user, and opens it from there.
bool openThroughDesktopShell (const juce::File& document)
{
    const ComScope com;
    ComRef<IShellWindows> windows;

    if (FAILED (CoCreateInstance (CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                  windows.putVoid())))
        return false;

    VARIANT location {}, root {};
    VariantInit (&location);
    VariantInit (&root);
    location.vt = VT_I4;
    location.lVal = CSIDL_DESKTOP;
    long desktopWindow = 0;
    ComRef<IDispatch> desktop;

    if (windows.p->FindWindowSW (&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.put())
            != S_OK
        || desktop.p == nullptr)
        return false;

    ComRef<IServiceProvider> provider;
    ComRef<IShellBrowser> browser;
    ComRef<IShellView> view;
    ComRef<IDispatch> background;
    ComRef<IShellFolderViewDual> folderView;
    ComRef<IDispatch> application;
    ComRef<IShellDispatch2> shell;

    if (FAILED (desktop.p->QueryInterface (IID_IServiceProvider, provider.putVoid()))
        || FAILED (provider.p->QueryService (SID_STopLevelBrowser, IID_IShellBrowser, browser.putVoid()))
        || FAILED (browser.p->QueryActiveShellView (view.put()))
        || FAILED (view.p->GetItemObject (SVGIO_BACKGROUND, IID_IDispatch, background.putVoid()))
        || FAILED (background.p->QueryInterface (IID_IShellFolderViewDual, folderView.putVoid()))
        || FAILED (folderView.p->get_Application (application.put()))
        || FAILED (application.p->QueryInterface (IID_IShellDispatch2, shell.putVoid())))
        return false;

    const auto file = SysAllocString (document.getFullPathName().toWideCharPointer());
    VARIANT arguments {}, folder {}, verb {}, show {};
    VariantInit (&arguments);
    VariantInit (&folder);
    VariantInit (&verb);
    VariantInit (&show);
    verb.vt = VT_BSTR;
    verb.bstrVal = SysAllocString (L"open");
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    const auto result = shell.p->ShellExecute (file, arguments, folder, verb, show);
    SysFreeString (file);
    VariantClear (&verb);
    return SUCCEEDED (result);
}

// A folder only the Administrators and SYSTEM can enter, owned by the Administrators: the
// user's own unelevated programs cannot put anything inside or change its access list.
bool createAdministratorsFolder (const juce::File& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)",
                                                                SDDL_REVISION_1, &descriptor, nullptr))
        return false;

    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor, FALSE };
    const auto made = CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), &attributes) != 0;
    LocalFree (descriptor);
    return made;
}
#endif

class NativeSystem final : public SetupSystem
{
public:
    // Outside Windows a running program's file may be deleted, but the run still copies it
    // into the program folder: it goes when the run is over.
    ~NativeSystem() override
    {
        for (const auto& file : deleteAtEnd)
            file.deleteFile();
    }

    juce::StringArray commandLineArguments() override
    {
#if JUCE_WINDOWS
        juce::StringArray items;
        int count = 0;

        if (auto** list = CommandLineToArgvW (GetCommandLineW(), &count))
        {
            for (int i = 1; i < count; ++i)
                items.add (juce::String (list[i]));

            LocalFree (list);
        }

        return items;
#else
        return juce::JUCEApplicationBase::getCommandLineParameterArray();
#endif
    }

    bool isElevated() override
    {
#if JUCE_WINDOWS
        return tokenIsElevated();
#else
        return true;
#endif
    }

    Outcome runElevatedAndWait (const juce::File& program, const juce::String& parameters) override
    {
#if JUCE_WINDOWS
        SHELLEXECUTEINFOW info {};
        const auto file = program.getFullPathName();
        shellExecuteInfo (info, file, parameters, L"runas", SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS);

        if (! ShellExecuteExW (&info))
            return { GetLastError() == ERROR_CANCELLED ? Outcome::Kind::declined : Outcome::Kind::failed, 0 };

        if (info.hProcess == nullptr)
            return { Outcome::Kind::failed, 0 };

        WaitForSingleObject (info.hProcess, INFINITE);
        DWORD code = 0;
        const auto read = GetExitCodeProcess (info.hProcess, &code);
        CloseHandle (info.hProcess);
        return read ? Outcome { Outcome::Kind::finished, static_cast<int> (code) } : Outcome {};
#else
        const auto pid = spawn (program, parameters);

        if (pid <= 0)
            return {};

        int status = 0;

        if (waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
            return {};

        return { Outcome::Kind::finished, WEXITSTATUS (status) };
#endif
    }

    bool start (const juce::File& program, const juce::String& parameters) override
    {
#if JUCE_WINDOWS
        SHELLEXECUTEINFOW info {};
        const auto file = program.getFullPathName();
        shellExecuteInfo (info, file, parameters, L"open", SEE_MASK_NOASYNC);
        return ShellExecuteExW (&info) != 0;
#else
        return spawn (program, parameters) > 0;
#endif
    }

    bool copyFile (const juce::File& source, const juce::File& destination) override
    {
        return files::copyFile (source, destination);
    }

    juce::File runningProgram() override
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    }

    juce::File temporaryFolder() override
    {
#if JUCE_WINDOWS
        WCHAR buffer[MAX_PATH + 1] = {};
        const auto length = GetTempPathW (MAX_PATH + 1, buffer);
        return length > 0 && length <= MAX_PATH ? juce::File (juce::String (buffer)) : juce::File();
#else
        return juce::File::getSpecialLocation (juce::File::tempDirectory);
#endif
    }

    bool createPrivateFolder (const juce::File& folder) override
    {
        if (folder.exists())
            return false;

#if JUCE_WINDOWS
        // Elevated, the folder must be closed to the user's own unelevated programs too.
        if (tokenIsElevated())
            return createAdministratorsFolder (folder);
        return tsr::platform::createPrivateFolder (folder);
#else
        return mkdir (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0;
#endif
    }

    bool deleteAtRestart (const juce::File& file) override
    {
#if JUCE_WINDOWS
        return MoveFileExW (file.getFullPathName().toWideCharPointer(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
#else
        deleteAtEnd.add (file);
        return true;
#endif
    }

    void showWarning (const juce::String& title, const juce::String& text) override
    {
#if JUCE_WINDOWS
        MessageBoxW (nullptr, text.toWideCharPointer(), title.toWideCharPointer(), MB_OK | MB_ICONWARNING);
#else
        std::cerr << title << ": " << text << std::endl;
#endif
    }

    bool openForUser (const juce::File& document) override
    {
#if JUCE_WINDOWS
        if (tokenIsElevated())
            return openThroughDesktopShell (document);

        return reinterpret_cast<INT_PTR> (ShellExecuteW (nullptr, L"open", document.getFullPathName().toWideCharPointer(),
                                                         nullptr, nullptr, SW_SHOWNORMAL))
               > 32;
#else
        // The desktop's opener gets the path as one argument, through no shell: the path lies
        // in a folder the user chose, and a quote, a semicolon or a dollar in it must stay text.
        return spawnItems ({ "xdg-open", document.getFullPathName() }, true) > 0;
#endif
    }

private:
    juce::Array<juce::File> deleteAtEnd;

#if ! JUCE_WINDOWS
    // The parameters are one Windows command-line text on every system, split back by
    // Windows' own rules, so an item reaches the program as it left.
    static pid_t spawn (const juce::File& program, const juce::String& parameters)
    {
        auto items = splitWindowsArguments (parameters);
        items.insert (0, program.getFullPathName());
        return spawnItems (items, false);
    }

    // Starts the first item with the rest as its arguments, no shell between; with searchPath
    // the first item is looked up on PATH.
    static pid_t spawnItems (const juce::StringArray& items, bool searchPath)
    {
        std::vector<std::string> texts;

        for (const auto& item : items)
            texts.push_back (item.toStdString());

        std::vector<char*> argv;

        for (auto& text : texts)
            argv.push_back (text.data());

        argv.push_back (nullptr);
        pid_t pid = 0;
        const auto spawned = searchPath ? posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                                        : posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        return spawned == 0 ? pid : -1;
    }
#endif
};
} // namespace

std::unique_ptr<SetupSystem> SetupSystem::native() { return std::make_unique<NativeSystem>(); }

} // namespace ovrix::setup
