#pragma once

#include "support/ToolFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <memory>

namespace tsr::test
{

/** The analysis tool, built beside the tests. */
inline juce::File analyseToolFile()
{
    return toolFile ("tsr_analyse");
}

/** Runs a program and returns what it printed, or nothing when it could not start or did not
    exit with 0. */
inline juce::String runProgram (const juce::StringArray& command,
                                int streams = juce::ChildProcess::wantStdOut)
{
    juce::ChildProcess process;
    if (!process.start (command, streams))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return process.getExitCode() == 0 ? output : juce::String();
}

/** A 16-bit WAV file, as the outside tools read most easily. */
inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)audio.getNumChannels(), 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

} // namespace tsr::test
