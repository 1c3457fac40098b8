#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace tsr::test
{

/** Signals whose onsets and tempo are known because they were placed there. */
class TestSignals
{
public:
    /** A noise hit that starts at full level on its first frame and decays over a few ms. */
    static void addHit (juce::AudioBuffer<float>& buffer, int position, double sampleRate, float level = 0.8f,
                        double decaySeconds = 0.006, uint32_t seed = 0x9e3779b9u)
    {
        const auto length =
            std::min (buffer.getNumSamples() - position, (int)(decaySeconds * 8.0 * sampleRate));
        const auto fall = std::exp (-1.0 / (decaySeconds * sampleRate));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto state = seed + (uint32_t)c * 7919u;
            double gain = level;
            auto* data = buffer.getWritePointer (c);
            for (int i = 0; i < length; ++i)
            {
                data[position + i] += (float)(gain * noise (state));
                gain *= fall;
            }
        }
    }

    /** Frame of every beat of a loop of the given beats at an exact tempo. */
    static std::vector<int> beatPositions (double bpm, int beats, double sampleRate)
    {
        std::vector<int> positions;
        for (int b = 0; b < beats; ++b)
            positions.push_back ((int)std::lround (b * 60.0 / bpm * sampleRate));
        return positions;
    }

    /** Length in frames of a loop of whole beats at an exact tempo. */
    static int loopLength (double bpm, int beats, double sampleRate)
    {
        return (int)std::lround (beats * 60.0 / bpm * sampleRate);
    }

    /** A click on every beat. */
    static juce::AudioBuffer<float> clickLoop (double bpm, int beats, double sampleRate, int channels = 1)
    {
        juce::AudioBuffer<float> buffer (channels, loopLength (bpm, beats, sampleRate));
        buffer.clear();
        for (const auto position : beatPositions (bpm, beats, sampleRate))
            addHit (buffer, position, sampleRate);
        return buffer;
    }

    /** Kick on beats one and three, snare on two and four, a hat on every eighth. */
    static juce::AudioBuffer<float> drumLoop (double bpm, int bars, double sampleRate, int channels = 2)
    {
        const auto beats = bars * 4;
        juce::AudioBuffer<float> buffer (channels, loopLength (bpm, beats, sampleRate));
        buffer.clear();
        const auto beatFrames = 60.0 / bpm * sampleRate;
        for (int eighth = 0; eighth < beats * 2; ++eighth)
        {
            const auto position = (int)std::lround (eighth * 0.5 * beatFrames);
            if (eighth % 2 == 1)
            {
                addHit (buffer, position, sampleRate, 0.2f, 0.01, 0x51ed27u + (uint32_t)eighth);
                continue;
            }
            const bool kick = (eighth / 2) % 2 == 0;
            addTone (buffer, position, sampleRate, kick ? 55.0 : 190.0, kick ? 0.12 : 0.06);
            addHit (buffer, position, sampleRate, kick ? 0.2f : 0.4f, kick ? 0.004 : 0.05,
                    0x2545f491u + (uint32_t)eighth);
        }
        return buffer;
    }

    static double durationOf (const juce::AudioBuffer<float>& buffer, double sampleRate)
    {
        return buffer.getNumSamples() / sampleRate;
    }

private:
    static float noise (uint32_t& state)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float)state / 2147483648.0f - 1.0f;
    }

    static void addTone (juce::AudioBuffer<float>& buffer, int position, double sampleRate, double hertz,
                         double decaySeconds)
    {
        const auto length =
            std::min (buffer.getNumSamples() - position, (int)(decaySeconds * 6.0 * sampleRate));
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* data = buffer.getWritePointer (c);
            for (int i = 0; i < length; ++i)
            {
                const auto t = i / sampleRate;
                data[position + i] += (float)(0.45 * std::exp (-t / decaySeconds) *
                                              std::sin (2.0 * juce::MathConstants<double>::pi * hertz * t));
            }
        }
    }
};

} // namespace tsr::test
