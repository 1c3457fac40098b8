#pragma once

// Outside judges of the files the processor writes: a RIFF walk written from the WAV layout
// (not through JUCE's reader), the sox, sndfile and midicsv programs and Debian's python3
// with mido, and a way to make a write fail half-way on either platform.

#include "support/ChildOutput.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

namespace tsr::test
{

/** The chunks of a RIFF WAVE file and what its "fmt " chunk says. */
struct RiffWave
{
    bool valid = false;
    juce::StringArray chunkTags; // in file order
    int formatTag = 0;           // 1 PCM, 3 IEEE float (the subformat of an extensible header)
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<char> data; // the data chunk's bytes

    static RiffWave read (const juce::File& file)
    {
        RiffWave wave;
        juce::MemoryBlock block;
        if (! file.loadFileAsData (block) || block.getSize() < 12)
            return wave;
        const auto* bytes = static_cast<const unsigned char*> (block.getData());
        const size_t size = block.getSize();
        auto u32 = [bytes] (size_t at) { return (juce::uint32)bytes[at] | (juce::uint32)bytes[at + 1] << 8 | (juce::uint32)bytes[at + 2] << 16 | (juce::uint32)bytes[at + 3] << 24; };
        auto u16 = [bytes] (size_t at) { return (int)bytes[at] | (int)bytes[at + 1] << 8; };
        if (std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0 || u32 (4) + 8 != size)
            return wave;

        for (size_t pos = 12; pos + 8 <= size;)
        {
            const juce::String tag (juce::CharPointer_ASCII (reinterpret_cast<const char*> (bytes + pos)), 4);
            const size_t length = u32 (pos + 4);
            const size_t body = pos + 8;
            if (body + length > size)
                return wave;
            wave.chunkTags.add (tag);
            if (tag == "fmt ")
            {
                wave.formatTag = u16 (body);
                wave.channels = u16 (body + 2);
                wave.sampleRate = (int)u32 (body + 4);
                wave.bitsPerSample = u16 (body + 14);
                if (wave.formatTag == 0xfffe && length >= 40)
                    wave.formatTag = u16 (body + 24);
            }
            else if (tag == "data")
            {
                wave.data.assign (reinterpret_cast<const char*> (bytes + body),
                                  reinterpret_cast<const char*> (bytes + body + length));
            }
            pos = body + length + (length & 1);
        }
        wave.valid = wave.chunkTags.contains ("fmt ") && wave.chunkTags.contains ("data");
        return wave;
    }

    /** Chunks other than the format, the audio and JUCE's fixed-size header padding. */
    juce::StringArray metadataChunks() const
    {
        juce::StringArray others;
        for (const auto& tag : chunkTags)
            if (tag != "fmt " && tag != "data" && tag != "JUNK")
                others.add (tag);
        return others;
    }

    /** Integer sample i (interleaved) of a 16- or 24-bit file. */
    int intSample (size_t i) const
    {
        const size_t width = (size_t)bitsPerSample / 8;
        const auto* p = reinterpret_cast<const unsigned char*> (data.data()) + i * width;
        int value = 0;
        for (size_t b = 0; b < width; ++b)
            value |= (int)p[b] << (8 * b);
        const int signBit = 1 << (bitsPerSample - 1);
        return (value ^ signBit) - signBit;
    }

    size_t numSamples() const { return data.size() / ((size_t)bitsPerSample / 8); }
};

/** Runs a program; its exit code and everything it printed. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;

    /** Runs a program; its exit code and what it printed (its errors too, unless onlyOutput:
        sox warns on stderr about float headers without the extension field, which the format
        allows). */
    static ToolRun of (const juce::StringArray& command, bool onlyOutput = false)
    {
        ToolRun run;
        juce::ChildProcess process;
        const int streams = onlyOutput ? juce::ChildProcess::wantStdOut
                                       : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
        if (! process.start (command, streams))
        {
            run.output = command[0] + " could not be started: run scripts/install-deps.sh";
            return run;
        }
        run.output = readAllOutput (process);
        run.exitCode = (int)process.getExitCode();
        return run;
    }

    /** Debian's python3 running a script given as text, with arguments. */
    static ToolRun python (const juce::File& scriptFile, const juce::String& script, const juce::StringArray& args)
    {
        scriptFile.replaceWithText (script);
        juce::StringArray command{"/usr/bin/python3", scriptFile.getFullPathName()};
        command.addArray (args);
        return of (command);
    }
};

// The Linux programs judge our files in the Linux build; a Windows build cannot start them, and
// there the RIFF walk and the byte checks still run. On Linux a missing judge fails the test.
#if JUCE_WINDOWS
 #define TSR_NEEDS_LINUX_JUDGES() GTEST_SKIP() << "the Linux judges run in the Linux build"
#else
 #define TSR_NEEDS_LINUX_JUDGES() ((void)0)
#endif

/** While it lives, makes writing a file fail half-way: on Linux every write past a size limit
    fails (a full disk, as the writer sees it), on Windows the target is held open by a
    writer that shares only reading (appending nothing), so putting a new file in its place
    is refused. Either way an honest writer reports failure and leaves the target as it was. */
class WriteFailure
{
public:
    WriteFailure (const juce::File& target, juce::int64 limitBytes)
    {
#if JUCE_WINDOWS
        juce::ignoreUnused (limitBytes);
        holder = std::make_unique<juce::FileOutputStream> (target);
#else
        juce::ignoreUnused (target);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = (rlim_t)limitBytes;
        setrlimit (RLIMIT_FSIZE, &limited);
#endif
    }

    ~WriteFailure()
    {
#if ! JUCE_WINDOWS
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
#endif
    }

private:
#if JUCE_WINDOWS
    std::unique_ptr<juce::FileOutputStream> holder;
#else
    rlimit previous{};
    void (*previousHandler) (int) = nullptr;
#endif
};

/** Files in a folder other than the named one (left-over temporary files). */
inline juce::StringArray filesBeside (const juce::File& folder, const juce::String& keep)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileName() != keep)
            names.add (entry.getFile().getFileName());
    return names;
}

} // namespace tsr::test
