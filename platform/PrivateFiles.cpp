/*
 * Creates folders and files that are closed to other users from their first moment, by a security
 * descriptor on Windows and by mode bits elsewhere. On Windows the token's user SID becomes
 * descriptor text, then a descriptor passed to the creating call; an existing folder goes the
 * other way, its descriptor read back and judged by isClosedToOthers. putPrivateFile clears the
 * sibling name, writes the new file and then swaps it in, an order it needs because
 * writeNewPrivateFile refuses a name already taken. Failures surface as false or as empty results.
 */
#include "PrivateFiles.h"

#include "FileReplace.h"
#include "PlatformPaths.h"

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
// Windows allocates the SIDs and descriptors held here with LocalAlloc, so delete must not free
// them.
struct LocalFreed
{
    void operator() (void* p) const { LocalFree (p); }
};

// What the process's token says of one kind (its user, or the owner it gives new objects).
std::unique_ptr<BYTE[]> tokenInformation (TOKEN_INFORMATION_CLASS kind)
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};

    DWORD size = 0;
    // This call is expected to fail and only reports the size needed; a size still at 0 leaves the
    // buffer null and the result empty.
    GetTokenInformation (token, kind, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer (size > 0 ? new BYTE[size] : nullptr);
    const bool ok = buffer != nullptr && GetTokenInformation (token, kind, buffer.get(), size, &size);
    CloseHandle (token);
    return ok ? std::move (buffer) : nullptr;
}

juce::String sidText (PSID sid)
{
    LPWSTR text = nullptr;

    if (sid == nullptr || !ConvertSidToStringSidW (sid, &text))
        return {};

    const juce::String result (text);
    LocalFree (text);
    return result;
}

// The process's user, and the owner its token gives what it makes with a descriptor that
// names none: the user, or in an elevated administrator's token the Administrators group.
struct TokenSids
{
    juce::String user, defaultOwner;
};

TokenSids tokenSids()
{
    // The Sid pointers lead into these buffers, which must live until sidText has turned them into
    // text.
    const auto user = tokenInformation (TokenUser);
    const auto owner = tokenInformation (TokenOwner);

    return {user == nullptr ? juce::String() : sidText (reinterpret_cast<TOKEN_USER*> (user.get())->User.Sid),
            owner == nullptr ? juce::String()
                             : sidText (reinterpret_cast<TOKEN_OWNER*> (owner.get())->Owner)};
}

std::unique_ptr<void, LocalFreed> sidFromText (const juce::String& text)
{
    PSID sid = nullptr;

    if (text.isEmpty() || !ConvertStringSidToSidW (text.toWideCharPointer(), &sid))
        return {};

    return std::unique_ptr<void, LocalFreed> (sid);
}

std::unique_ptr<void, LocalFreed> descriptorFromText (const juce::String& text)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (text.isEmpty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW (
                              text.toWideCharPointer(), SDDL_REVISION_1, &descriptor, nullptr))
        return {};

    return std::unique_ptr<void, LocalFreed> (descriptor);
}

std::unique_ptr<void, LocalFreed> ownerOnlyDescriptor()
{
    // An unknown user gives empty text and then a null descriptor, on which the callers give up.
    return descriptorFromText (privateDescriptorText (tokenSids().user));
}

bool isTrustedSid (PSID sid, PSID user)
{
    if (EqualSid (sid, user))
        return true;

    for (const auto kind : { WinLocalSystemSid, WinBuiltinAdministratorsSid })
    {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        // Reset for each kind, as CreateWellKnownSid writes the actual length back.
        DWORD size = sizeof (buffer);

        if (CreateWellKnownSid (kind, nullptr, buffer, &size) && EqualSid (sid, buffer))
            return true;
    }

    return false;
}

// Whatever can't be read counts as not closed. The owner is checked besides the list because an
// owner may rewrite the list at will.
bool isClosedToOthers (PSECURITY_DESCRIPTOR descriptor, PSID user, PSID defaultOwner)
{
    // Both will point into the descriptor, so they are not freed here and are valid only as long
    // as it is.
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE, present = FALSE;

    if (descriptor == nullptr || user == nullptr || defaultOwner == nullptr ||
        !GetSecurityDescriptorOwner (descriptor, &owner, &defaulted) ||
        !GetSecurityDescriptorDacl (descriptor, &present, &dacl, &defaulted))
        return false;

    // No list at all would let everyone in.
    if (owner == nullptr || !(EqualSid (owner, user) || EqualSid (owner, defaultOwner)) || !present ||
        dacl == nullptr)
        return false;

    // A list with no entries passes: unlike a missing list, it grants nobody access.
    for (DWORD i = 0; i < dacl->AceCount; ++i)
    {
        ACE_HEADER* ace = nullptr;

        if (! GetAce (dacl, i, reinterpret_cast<void**> (&ace)))
            return false;

        // The SID is stored inside the entry itself, beginning at SidStart, so that field's
        // address serves as the PSID.
        if (ace->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            !isTrustedSid (&reinterpret_cast<ACCESS_ALLOWED_ACE*> (ace)->SidStart, user))
            return false;
    }

    return true;
}

bool isUsersOwnClosedFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    // These are the attributes of a link itself, not of its target, so a junction shows its
    // reparse flag.
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());

    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return false;

    const auto sids = tokenSids();
    const auto user = sidFromText (sids.user);
    const auto defaultOwner = sidFromText (sids.defaultOwner);
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (user == nullptr || defaultOwner == nullptr ||
        GetNamedSecurityInfoW (path.toWideCharPointer(), SE_FILE_OBJECT,
                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                               nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;

    // The query hands over one allocated block; isClosedToOthers takes the owner and list out of
    // it, so the separate outputs above stay null.
    const std::unique_ptr<void, LocalFreed> freed (descriptor);
    return isClosedToOthers (descriptor, user.get(), defaultOwner.get());
}
#endif
} // namespace

#if JUCE_WINDOWS
juce::String privateDescriptorText (const juce::String& userSid)
{
    // P shuts out the parent's entries, OICI hands the entry on to files and folders inside, and
    // FA is full access.
    return userSid.isEmpty() ? juce::String() : "O:" + userSid + "D:P(A;OICI;FA;;;" + userSid + ")";
}

// Text that can't be parsed, in any of the three arguments, gives false. A user-owned
// "D:P(A;;FA;;;WD)" is refused too, since WD is Everyone.
bool isPrivateDescriptor (const juce::String& descriptor, const juce::String& userSid,
                          const juce::String& defaultOwnerSid)
{
    const auto parsed = descriptorFromText (descriptor);
    const auto user = sidFromText (userSid);
    const auto defaultOwner = sidFromText (defaultOwnerSid);
    return parsed != nullptr && user != nullptr && defaultOwner != nullptr &&
           isClosedToOthers (parsed.get(), user.get(), defaultOwner.get());
}
#endif

bool createPrivateFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    // A root folder is its own parent and skips this step. Parents get the system's default
    // permissions; only the last folder is made with the private ones.
    if (const auto parent = folder.getParentDirectory(); parent != folder && ! parent.createDirectory())
        return false;

#if JUCE_WINDOWS
    const auto descriptor = ownerOnlyDescriptor();

    if (descriptor == nullptr)
        return false;

    // Points at the descriptor without owning it, so that must outlive the creating call. FALSE
    // keeps child processes from inheriting a handle.
    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor.get(), FALSE };

    if (CreateDirectoryW (folder.getFullPathName().toWideCharPointer(), &attributes))
        return true;

    // GetLastError comes first, before another system call can change it.
    return GetLastError() == ERROR_ALREADY_EXISTS && isUsersOwnClosedFolder (folder);
#else
    const auto path = folder.getFullPathName();

    // The umask can only take bits away from 0700, never add any.
    if (mkdir (path.toRawUTF8(), S_IRWXU) == 0)
        return true;

    // lstat: a link is refused, not followed to wherever it points.
    struct stat info {};
    // errno is tested before lstat can overwrite it. An existing mode of 0750 leaves 0050 under
    // the mask and is refused; 0700 leaves 0.
    return errno == EEXIST && lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
           && info.st_uid == geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
#endif
}

bool writeNewPrivateFile (const juce::File& file, const juce::String& text)
{
    // The size is in UTF-8 bytes without the terminating zero.
    return writeNewPrivateFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool writeNewPrivateFile (const juce::File& file, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    auto remaining = size;
    // Starts true so that a size of 0 skips the loop and leaves a valid empty file.
    bool written = true;

#if JUCE_WINDOWS
    // A device name opens the device, whatever folder it is joined to.
    if (isWindowsDeviceName (file.getFileName()))
        return false;

    const auto descriptor = ownerOnlyDescriptor();

    if (descriptor == nullptr)
        return false;

    SECURITY_ATTRIBUTES attributes { sizeof (attributes), descriptor.get(), FALSE };
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, &attributes,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

    // Leaves before the deletion at the end: a file that was already there isn't this call's to
    // remove.
    if (handle == INVALID_HANDLE_VALUE)
        return false;

    while (written && remaining > 0)
    {
        DWORD count = 0;
        // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1048576 bytes:
        // 2500000 bytes take two full pieces and one of 402848. A write of 0 bytes counts as
        // failure, or the loop might never end.
        written = WriteFile (handle, bytes, (DWORD) juce::jmin<size_t> (remaining, 1 << 20), &count, nullptr)
                  && count > 0;
        bytes += count;
        remaining -= count;
    }

    written = FlushFileBuffers (handle) && written;
    // The call stands before the && so that the handle is closed even after a failed write. It was
    // opened without sharing, so deleteFile could not remove the file while it is open.
    written = CloseHandle (handle) && written;
#else
    const auto descriptor = open (file.getFullPathName().toRawUTF8(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);

    if (descriptor < 0)
        return false;

    while (written && remaining > 0)
    {
        const auto count = write (descriptor, bytes, remaining);

        // A signal came before anything was written; the same bytes are tried again.
        if (count < 0 && errno == EINTR)
            continue;

        // A short write is no failure: if 4096 of 10000 bytes go out, the next round sends the
        // other 5904. An error's -1 is clamped to 0 so that it can't move the position backwards.
        written = count > 0;
        bytes += juce::jmax<ssize_t> (count, 0);
        remaining -= (size_t) juce::jmax<ssize_t> (count, 0);
    }

    // Some write errors appear only when data is forced to disk, so this result counts as well.
    written = fsync (descriptor) == 0 && written;
    written = close (descriptor) == 0 && written;
#endif

    if (! written)
        file.deleteFile();

    return written;
}

bool putPrivateFile (const juce::File& target, const void* data, size_t size)
{
    const auto fresh = target.getSiblingFile (target.getFileName() + ".new");

    // deleteFile removes a link as the link it is.
    fresh.deleteFile();

    // The target is still untouched here, and the writer has removed its own partial file.
    if (!writeNewPrivateFile (fresh, data, size))
        return false;

    if (replaceFile (target, fresh))
        return true;

    // The complete private copy would otherwise stay beside the target.
    fresh.deleteFile();
    return false;
}

} // namespace tsr::platform
