/*
 * Checks sha256OfFile against published digests, against the system's sha256sum, and for how it
 * obeys its stop flag. Each test writes data.bin into a temporary folder and looks at the optional
 * that comes back, where no value means no digest. Two tests pass a flag that stays down; the last
 * raises it from the callback that runs after a block.
 */
#include "UpdateTestSupport.h"
#include "support/TempFolder.h"
#include "update/Sha256File.h"

#include <gtest/gtest.h>

#include <array>

namespace tsr
{
namespace
{
// The file holds content written repeat times, so the million-letter example need not be spelled
// out.
struct DigestCase
{
    const char* content;
    int repeat;
    const char* sha256;
};

// FIPS 180-2 examples.
constexpr std::array<DigestCase, 3> digestCases {{
    { "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
    { "abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
}};

TEST (Sha256File, MatchesTheStandardExamples)
{
    test::TempFolder temp;
    const std::atomic<bool> never { false };

    for (const auto& c : digestCases)
    {
        const auto file = temp.file ("data.bin");
        // These arguments write plain UTF-8 with no byte order mark and no line end conversion; an
        // extra byte would change the digest.
        ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString (c.content, c.repeat), false, false, nullptr));
        EXPECT_EQ (sha256OfFile (file, never), std::optional<juce::String> (c.sha256)) << c.content;
    }

    EXPECT_FALSE (sha256OfFile (temp.file ("missing.bin"), never).has_value());
}

TEST (Sha256File, AgreesWithSha256sumAcrossBlocks)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "sha256sum is a Linux program";
#else
    test::TempFolder temp;
    const std::atomic<bool> never { false };
    // The fixed seed gives the same bytes on each run.
    juce::Random random (25);

    // One byte below, at and above a 1 MiB block, then three full blocks with 7 bytes left over.
    for (const auto size : { 1048575, 1048576, 1048577, 3 * 1048576 + 7 })
    {
        juce::MemoryBlock data ((size_t) size);
        random.fillBitsRandomly (data.getData(), data.getSize());
        const auto file = temp.file ("data.bin");
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

        const auto reference = test::runProgram ({ "/usr/bin/sha256sum", file.getFullPathName() });
        ASSERT_EQ (reference.exitCode, 0);
        // sha256sum prints the file name after the 64 hex digits.
        EXPECT_EQ (sha256OfFile (file, never), std::optional<juce::String> (reference.output.substring (0, 64))) << size;
    }
#endif
}

// The stop flag is read after every 1 MiB block: raised during the first block, the second
// is never read and no digest comes back.
TEST (Sha256File, StopsBetweenBlocks)
{
    test::TempFolder temp;
    const auto file = temp.file ("data.bin");
    juce::MemoryBlock data (3 * 1048576, true);
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    std::atomic<bool> stop { false };
    int blocks = 0;
    EXPECT_FALSE (sha256OfFile (file, stop, [&] {
                      ++blocks;
                      stop = true;
                  }).has_value());
    EXPECT_EQ (blocks, 1);
}

} // namespace
} // namespace tsr
