#pragma once

#include "analysis/AnalyseTool.h"
#include "support/ChildOutput.h"
#include "support/TempFolder.h"
#include "support/ToolFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

// The render tool driven from outside, as a user drives it: files in a temporary folder, the
// program started with arguments, its exit code, its words and the WAV it wrote.
namespace tsr::test::render
{

constexpr double rate = 48000.0;

/** What a run of the tool left: its exit code and everything it printed. */
struct ToolRun
{
    int exitCode = -1;
    juce::String printed;
};

/** A note-on of a MIDI file the tests write. */
struct Hit
{
    int tick;
    int pad;
    int velocity;
};

class RenderToolFixture : public ::testing::Test
{
protected:
    // A tool that was not built is a failure, never a skip: the build makes it with the tests.
    void SetUp() override
    {
        ASSERT_TRUE (tool.existsAsFile()) << tool.getFullPathName() << " has not been built";
    }

    ToolRun run (const juce::StringArray& arguments) const
    {
        juce::StringArray command{tool.getFullPathName()};
        command.addArray (arguments);
        ToolRun result;
        juce::ChildProcess process;
        if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return result;
        const auto output = readChildOutput (process, 120000);
        result.printed = output.text.trim();
        if (output.ended)
            result.exitCode = (int)process.getExitCode();
        else
            process.kill();
        return result;
    }

    /** A struck tone: a sine at hz that decays to silence within its length, starting at full
        level on its first frame (a cosine), so its onset in a render is exact. */
    juce::File writeHit (const juce::String& name, double hz, double seconds, int bits = 32) const
    {
        const int frames = (int)(seconds * rate);
        juce::AudioBuffer<float> audio (1, frames);
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            const double fade = 1.0 - (double)i / frames;
            audio.setSample (0, i, (float)(0.5 * fade * fade * std::cos (2.0 * std::numbers::pi * hz * t)));
        }
        const auto file = folder.file (name);
        test::writeWav (file, audio, rate, bits);
        return file;
    }

    /** A type 1 file at 960 ticks per quarter note and 120 BPM (25 frames per tick at 48 kHz)
        with note-ons at the given ticks: note 36 + pad, each 240 ticks long. */
    template <typename Hits>
    juce::File writeMidi (const juce::String& name, const Hits& hits) const
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        for (const auto& hit : hits)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, 36 + hit.pad, (juce::uint8)hit.velocity), hit.tick);
            track.addEvent (juce::MidiMessage::noteOff (1, 36 + hit.pad), hit.tick + 240);
        }
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = folder.file (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (midi.writeTo (out, 1));
        return file;
    }

    /** Both channels of a WAV the tool wrote, or nothing when it cannot be read. */
    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::FileInputStream (file), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio ((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** The largest difference between two renders, sample by sample; infinity when their
        shapes differ. */
    static double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return INFINITY;
        double largest = 0.0;
        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs ((double)a.getSample (c, i) - b.getSample (c, i)));
        return largest;
    }

    TempFolder folder;
    juce::File tool{toolFile ("tsr_render")};
};

} // namespace tsr::test::render
