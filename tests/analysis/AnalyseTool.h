#pragma once

#include "support/ChildOutput.h"
#include "support/ToolFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace tsr::test
{

/** The analysis tool. */
inline juce::File analyseToolFile()
{
    return toolFile ("tsr_analyse");
}

/** What a program printed on stdout and stderr, after its exit code and a line break, so that
    a crash (which leaves neither the last report line nor a refusal) cannot pass for either.
    A program that could not start says so, so that a failure names it: under wine on a loaded
    machine a start now and then fails, or the child dies while wine loads its libraries, before
    its main runs (exit code -1073741502, STATUS_DLL_INIT_FAILED), with nothing written. */
inline juce::String exitCodeAndOutput (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return "(could not start " + command[0] + ")";
    const auto output = readAllOutput (process);
    return juce::String ((int)process.getExitCode()) + "\n" + output;
}

/** Runs a program and returns what it printed, or nothing when it could not start or did not
    exit with 0. */
inline juce::String runProgram (const juce::StringArray& command,
                                int streams = juce::ChildProcess::wantStdOut)
{
    juce::ChildProcess process;
    if (!process.start (command, streams))
        return {};
    const auto output = readAllOutput (process);
    return process.getExitCode() == 0 ? output : juce::String();
}

/** A WAV file, 16-bit by default, as the outside tools read most easily; 32 bits are float. */
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                      int bits = 16)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

} // namespace tsr::test
