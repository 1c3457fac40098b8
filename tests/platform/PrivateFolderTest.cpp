#include "platform/PrivateFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <aclapi.h>
 #include <sddl.h>
#else
 #include <sys/stat.h>
 #include <unistd.h>
#endif

// A private folder holds what the program later starts (the downloaded installer): nobody but
// its user may have been able to put anything there, at any moment. So it is made owner-only
// in the call that creates it, and a folder that is already there is taken only when it is
// the user's own, a real folder and closed to everyone else.

namespace tsr::platform
{
namespace
{
#if ! JUCE_WINDOWS
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "did not start";

    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return output;
}

juce::String modeOf (const juce::File& folder)
{
    return run ({ "/usr/bin/stat", "-c", "%a", folder.getFullPathName() }).trim();
}

constexpr const char* traceVariable = "TSR_PRIVATE_FOLDER_TO_TRACE";

struct ExistingCase
{
    const char* mode;   // chmod's argument for the folder that is there already
    bool otherOwner;    // chown'ed to nobody first (only where the test may do that)
    bool link;          // a symbolic link to a private folder of the user's instead
    bool accepted;
};

constexpr std::array<ExistingCase, 7> existingCases {{
    { "700", false, false, true },
    { "755", false, false, false },
    { "770", false, false, false },
    { "701", false, false, false },
    { "1777", false, false, false },
    { "700", true, false, false },
    { "700", false, true, false },
}};

TEST (PrivateFolder, AnExistingFolderIsTakenOnlyWhenItIsTheUsersAlone)
{
    const bool mayChown = geteuid() == 0;

    for (const auto& c : existingCases)
    {
        if (c.otherOwner && ! mayChown)
            continue; // only root can give a folder away

        test::TempFolder temp;
        const auto real = temp.file ("real");
        const auto folder = temp.file ("folder");
        ASSERT_TRUE (real.createDirectory());
        ASSERT_EQ (run ({ "/bin/chmod", c.mode, real.getFullPathName() }), "");

        if (c.otherOwner)
        {
            ASSERT_EQ (run ({ "/bin/chown", "65534", real.getFullPathName() }), "");
        }

        if (c.link)
        {
            ASSERT_EQ (run ({ "/bin/ln", "-s", real.getFullPathName(), folder.getFullPathName() }), "");
        }
        else
        {
            ASSERT_TRUE (real.moveFileTo (folder));
        }

        EXPECT_EQ (createPrivateFolder (folder), c.accepted) << c.mode << " " << c.otherOwner << " " << c.link;

        // A refused folder is left as it was: no permission is changed on someone's behalf.
        if (! c.accepted && ! c.link)
        {
            EXPECT_EQ (modeOf (folder), juce::String (c.mode)) << c.mode;
        }
    }
}

// strace watches this same test make a folder (the run below with the variable set) and shows
// the mode it asked for in the creating call, and that no later call changed it.
TEST (PrivateFolder, IsCreatedOwnerOnlyInOneCall)
{
    if (const auto target = juce::SystemStats::getEnvironmentVariable (traceVariable, {}); target.isNotEmpty())
    {
        EXPECT_TRUE (createPrivateFolder (juce::File (target)));
        return;
    }

    ASSERT_TRUE (juce::File ("/usr/bin/strace").existsAsFile()) << "install strace";
    test::TempFolder temp;
    const auto folder = temp.file ("a/b/private");
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto output = run ({ "/usr/bin/env", juce::String (traceVariable) + "=" + folder.getFullPathName(),
                               "/usr/bin/strace", "-f", "-qq", "-e", "trace=mkdir,mkdirat,chmod,fchmod,fchmodat",
                               "-o", temp.file ("trace.txt").getFullPathName(), self,
                               "--gtest_filter=PrivateFolder.IsCreatedOwnerOnlyInOneCall" });
    ASSERT_TRUE (folder.isDirectory()) << output;

    juce::StringArray lines, calls;
    temp.file ("trace.txt").readLines (lines);

    for (const auto& line : lines)
        if (line.contains ("\"" + folder.getFullPathName() + "\""))
            calls.add (line.fromFirstOccurrenceOf (" ", false, false).trim());

    ASSERT_EQ (calls.size(), 1) << calls.joinIntoString ("\n");
    EXPECT_TRUE (calls[0].startsWith ("mkdir")) << calls[0];
    EXPECT_TRUE (calls[0].contains (", 0700)")) << calls[0];
    EXPECT_EQ (modeOf (folder), "700");
}
#endif

TEST (PrivateFolder, IsMadeWithItsParentsAndTakenAgain)
{
    test::TempFolder temp;
    const auto folder = temp.file ("a/b/private");
    ASSERT_TRUE (createPrivateFolder (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (createPrivateFolder (folder)); // an existing folder is fine
#if ! JUCE_WINDOWS
    juce::ChildProcess stat;
    ASSERT_TRUE (stat.start (juce::StringArray { "/usr/bin/stat", "-c", "%a", folder.getFullPathName() }));
    EXPECT_EQ (stat.readAllProcessOutput().trim(), "700");
#endif
}

#if JUCE_WINDOWS
// The access list as Windows itself writes it out.
juce::String accessListOf (const juce::File& folder)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (GetNamedSecurityInfoW (folder.getFullPathName().toWideCharPointer(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return "unreadable";

    LPWSTR text = nullptr;
    juce::String result ("no text");

    if (ConvertSecurityDescriptorToStringSecurityDescriptorW (descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                              &text, nullptr))
    {
        result = juce::String (text);
        LocalFree (text);
    }

    LocalFree (descriptor);
    return result;
}

juce::String currentUserSid()
{
    HANDLE token = nullptr;
    BYTE buffer[256] {};
    DWORD size = 0;
    LPWSTR text = nullptr;
    juce::String result;

    if (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
    {
        if (GetTokenInformation (token, TokenUser, buffer, sizeof (buffer), &size)
            && ConvertSidToStringSidW (reinterpret_cast<TOKEN_USER*> (buffer)->User.Sid, &text))
        {
            result = juce::String (text);
            LocalFree (text);
        }

        CloseHandle (token);
    }

    return result;
}

TEST (PrivateFolder, GrantsItsUserAloneOnWindows)
{
    test::TempFolder temp;
    const auto folder = temp.file ("a/private");
    ASSERT_TRUE (createPrivateFolder (folder));

    // Windows keeps the list as given: "D:P(A;OICI;FA;;;<user>)". Wine keeps no access list of
    // its own on a Linux file system and reports one made from the folder's mode, which adds
    // SYSTEM; anyone else in it means the folder was made open.
    const auto list = accessListOf (folder);
    juce::StringArray entries;
    entries.addTokens (list.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false),
                       ")(", {});
    entries.removeEmptyStrings();
    EXPECT_FALSE (entries.isEmpty()) << list;

    for (const auto& entry : entries)
    {
        const auto trustee = entry.fromLastOccurrenceOf (";", false, false);
        EXPECT_TRUE (entry.startsWith ("A;OICI;FA;;;")) << list;
        EXPECT_TRUE (trustee == currentUserSid() || trustee == "SY") << list;
    }

    EXPECT_TRUE (entries.contains ("A;OICI;FA;;;" + currentUserSid())) << list;
    EXPECT_TRUE (createPrivateFolder (folder));

    // A folder of that name open to everyone is not taken.
    const auto open = temp.file ("open");
    PSECURITY_DESCRIPTOR everyone = nullptr;
    ASSERT_TRUE (ConvertStringSecurityDescriptorToSecurityDescriptorW (L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                       &everyone, nullptr));
    SECURITY_ATTRIBUTES attributes { sizeof (attributes), everyone, FALSE };
    ASSERT_TRUE (CreateDirectoryW (open.getFullPathName().toWideCharPointer(), &attributes));
    LocalFree (everyone);
    EXPECT_FALSE (createPrivateFolder (open)) << accessListOf (open);
}
#endif

#if JUCE_WINDOWS
// Windows gives an object whose descriptor names no owner the token's default owner: the
// user, or in an elevated administrator's token the Administrators group. Wine keeps no
// owner on a Linux file system (it reports the user for every folder of the user's) and
// cannot change a token's default owner, so these cases take the descriptors as Windows
// would complete and store them.
constexpr const char* administrators = "S-1-5-32-544";
constexpr const char* anotherUser = "S-1-5-21-1-2-3-1001";

juce::String asCompletedFor (const juce::String& descriptor, const juce::String& tokenOwner)
{
    return descriptor.startsWith ("O:") ? descriptor : "O:" + tokenOwner + descriptor;
}

TEST (PrivateFolder, IsTakenAgainUnderAnElevatedTokenAndAfterIt)
{
    const auto user = currentUserSid();
    ASSERT_TRUE (user.startsWith ("S-1-")) << user;
    const auto made = privateDescriptorText (user);

    const juce::StringArray tokenOwners{user, administrators};

    for (const auto& madeUnder : tokenOwners)
        for (const auto& takenUnder : tokenOwners)
            EXPECT_TRUE (isPrivateDescriptor (asCompletedFor (made, madeUnder), user, takenUnder))
                << made << " made with the default owner " << madeUnder << ", taken with " << takenUnder;

    EXPECT_TRUE (privateDescriptorText ({}).isEmpty());
}

TEST (PrivateFolder, AnExistingFolderIsTakenOnlyWhenItIsTheUsersOrTheTokensAlone)
{
    const auto user = currentUserSid();
    ASSERT_TRUE (user.startsWith ("S-1-")) << user;
    const juce::String other (anotherUser), admins (administrators);
    const auto mine = "(A;OICI;FA;;;" + user + ")";

    struct Case
    {
        juce::String descriptor, tokenOwner;
        bool accepted;
    };
    const Case cases[] = {
        {"O:" + user + "D:P" + mine, user, true},
        {"O:" + user + "D:P" + mine + "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", user, true},
        {"O:" + user + "D:P" + mine + "(D;OICI;FA;;;WD)", user, true}, // denying others is fine
        // Made by the elevated token before the owner was named, taken by it again.
        {"O:BAD:P" + mine, admins, true},
        {"O:BAD:P" + mine, user, false},
        {"O:" + other + "D:P" + mine, user, false},
        {"O:" + other + "D:P" + mine, admins, false},
        {"O:" + user + "D:P" + mine + "(A;OICI;FR;;;WD)", user, false},
        {"O:" + user + "D:P" + mine + "(A;OICI;FA;;;" + other + ")", admins, false},
        {"O:" + user, user, false}, // a missing list lets everyone in
        {"D:P" + mine, user, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPrivateDescriptor (c.descriptor, user, c.tokenOwner), c.accepted)
            << c.descriptor << " with the default owner " << c.tokenOwner;
}
#endif

TEST (PrivateFolder, AFileInTheWayIsRefused)
{
    test::TempFolder temp;
    const auto file = temp.file ("taken");
    ASSERT_TRUE (file.create());
    EXPECT_FALSE (createPrivateFolder (file));
    EXPECT_TRUE (file.existsAsFile());
}

} // namespace
} // namespace tsr::platform
