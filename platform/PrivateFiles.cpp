#include "PrivateFiles.h"

#include <memory>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <aclapi.h>
 #include <sddl.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace tsr::platform
{
namespace
{
#if JUCE_WINDOWS
struct LocalFreed
{
    void operator() (void* p) const { LocalFree (p); }
};

// The process's user, as the token names it.
std::unique_ptr<BYTE[]> currentUser()
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};

    DWORD size = 0;
    GetTokenInformation (token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer (size > 0 ? new BYTE[size] : nullptr);
    const bool ok = buffer != nullptr && GetTokenInformation (token, TokenUser, buffer.get(), size, &size);
    CloseHandle (token);
    return ok ? std::move (buffer) : nullptr;
}

PSID sidOf (const std::unique_ptr<BYTE[]>& user)
{
    return user == nullptr ? nullptr : reinterpret_cast<TOKEN_USER*> (user.get())->User.Sid;
}

// "D:P(A;OICI;FA;;;<user>)": a protected list (nothing inherited from the parent) with one
// entry, full access for the user, passed on to every file and folder made inside.
std::unique_ptr<void, LocalFreed> ownerOnlyDescriptor()
{
    const auto user = currentUser();
    LPWSTR sidText = nullptr;

    if (sidOf (user) == nullptr || ! ConvertSidToStringSidW (sidOf (user), &sidText))
        return {};

    const auto sddl = juce::String ("D:P(A;OICI;FA;;;") + juce::String (sidText) + ")";
    LocalFree (sidText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.toWideCharPointer(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return {};

    return std::unique_ptr<void, LocalFreed> (descriptor);
}

bool isTrustedSid (PSID sid, PSID user)
{
    if (EqualSid (sid, user))
        return true;

    for (const auto kind : { WinLocalSystemSid, WinBuiltinAdministratorsSid })
    {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof (buffer);

        if (CreateWellKnownSid (kind, nullptr, buffer, &size) && EqualSid (sid, buffer))
            return true;
    }

    return false;
}

bool isUsersOwnClosedFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
        || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;

    const auto user = currentUser();
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (sidOf (user) == nullptr
        || GetNamedSecurityInfoW (path.toWideCharPointer(), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                                  nullptr, &descriptor)
               != ERROR_SUCCESS)
        return false;

    const std::unique_ptr<void, LocalFreed> freed (descriptor);

    // No list at all would let everyone in.
    if (owner == nullptr || ! EqualSid (owner, sidOf (user)) || dacl == nullptr)
        return false;

    for (DWORD i = 0; i < dacl->AceCount; ++i)
    {
        ACE_HEADER* ace = nullptr;

        if (! GetAce (dacl, i, reinterpret_cast<void**> (&ace)))
            return false;

        if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE
            && ! isTrustedSid (&reinterpret_cast<ACCESS_ALLOWED_ACE*> (ace)->SidStart, sidOf (user)))
            return false;
    }

    return true;
}
#endif
} // namespace

bool createPrivateFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    if (const auto parent = folder.getParentDirectory(); parent != folder && ! parent.createDirectory())
        return false;

#if JUCE_WINDOWS
    const auto descriptor = ownerOnlyDescriptor();

    if (descriptor == nullptr)
        return false;

    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor.get(), FALSE };

    if (CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), &attributes))
        return true;

    return GetLastError() == ERROR_ALREADY_EXISTS && isUsersOwnClosedFolder (folder);
#else
    const auto path = folder.getFullPathName();

    if (mkdir (path.toRawUTF8(), S_IRWXU) == 0)
        return true;

    // lstat: a link is refused, not followed to wherever it points.
    struct stat info {};
    return errno == EEXIST && lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
           && info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
#endif
}

bool writeNewPrivateFile (const juce::File& file, const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();
    bool written = true;

#if JUCE_WINDOWS
    const auto descriptor = ownerOnlyDescriptor();

    if (descriptor == nullptr)
        return false;

    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor.get(), FALSE };
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, &attributes,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    while (written && remaining > 0)
    {
        DWORD count = 0;
        written = WriteFile (handle, bytes, (DWORD) juce::jmin<size_t> (remaining, 1 << 20), &count, nullptr)
                  && count > 0;
        bytes += count;
        remaining -= count;
    }

    written = FlushFileBuffers (handle) && written;
    written = CloseHandle (handle) && written;
#else
    const auto descriptor = open (file.getFullPathName().toRawUTF8(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (descriptor < 0)
        return false;

    while (written && remaining > 0)
    {
        const auto count = write (descriptor, bytes, remaining);

        if (count < 0 && errno == EINTR)
            continue;

        written = count > 0;
        bytes += juce::jmax<ssize_t> (count, 0);
        remaining -= (size_t) juce::jmax<ssize_t> (count, 0);
    }

    written = fsync (descriptor) == 0 && written;
    written = close (descriptor) == 0 && written;
#endif

    if (! written)
        file.deleteFile();

    return written;
}

} // namespace tsr::platform
