#pragma once

#include "support/ChildOutput.h"
#include "support/ToolFile.h"
#include "update/ManifestSigner.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tsr::test
{

inline std::vector<std::uint8_t> fromHex (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

inline juce::String toHex (const std::uint8_t* bytes, std::size_t size)
{
    return juce::String::toHexString (bytes, (int) size, 0);
}

/** A program's exit code and what it wrote to stdout; exit code -1 when it did not start. */
struct ProgramResult
{
    int exitCode = -1;
    juce::String output;
};

inline ProgramResult runProgram (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};

    ProgramResult result;
    result.output = readAllOutput (process);
    result.exitCode = (int) process.getExitCode();
    return result;
}

inline juce::File manifestTool()
{
    return toolFile ("tsr_manifest");
}

/** OpenSSL judges our signatures from outside; the Windows build cannot start Linux programs. */
inline juce::File opensslProgram()
{
#if JUCE_WINDOWS
    return {};
#else
    return juce::File ("/usr/bin/openssl");
#endif
}

/** A fresh key pair for every test: no private key lives in the repository. */
inline ManifestSigner freshSigner()
{
    auto signer = ManifestSigner::generate();
    EXPECT_TRUE (signer.has_value());
    return std::move (*signer);
}

} // namespace tsr::test
