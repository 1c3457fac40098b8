#include "WavFileWriter.h"

#include "FileReplacer.h"
#include "engine/model/Xorshift.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace tsr
{
namespace
{
/** Hands the WAV writer the replacer's stream without giving it away: the writer deletes the
    stream it is given, and the replacer must still check and close the real one. */
class BorrowedStream : public juce::OutputStream
{
public:
    explicit BorrowedStream (juce::OutputStream& s) : target (s) {}
    void flush() override { target.flush(); }
    bool setPosition (juce::int64 position) override { return target.setPosition (position); }
    juce::int64 getPosition() override { return target.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }

private:
    juce::OutputStream& target;
};

// Triangular noise of one step at the written depth: the difference of two uniform draws.
// JUCE's integer writer floors to the step below, so half a step is added as well: each
// written sample is then the nearest step to the dithered value, and silence stays centred
// on zero instead of sitting half a step below it.
void addDither (juce::AudioBuffer<float>& audio, int bits)
{
    std::uint32_t x = 53630;
    auto next = [&x] { return dsp::xorshiftUnipolar (dsp::xorshiftNext (x)); };

    const float step = 1.0f / (float)(1 << (bits - 1));
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float u1 = next();
            const float u2 = next();
            data[i] = juce::jlimit (-1.0f, 1.0f, data[i] + (u1 - u2 + 0.5f) * step);
        }
    }
}
} // namespace

bool writeWavFile (const juce::File& target, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits,
                   juce::String& error)
{
    const auto folder = target.getParentDirectory();
    if (! folder.createDirectory())
    {
        error = "Cannot create folder " + folder.getFullPathName();
        return false;
    }

    FileReplacer replacer (target);
    if (! replacer.checkOpen (error))
        return false;

    const int depth = bits == 32 ? 32 : bits == 16 ? 16 : 24;
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<BorrowedStream> (*replacer.stream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int)buffer.getNumChannels(), depth, {}, 0));
    if (writer == nullptr)
    {
        error = "The WAV writer does not support these settings.";
        return false;
    }
    stream.release();

    bool written = false;
    if (bits == 16 || bits == 24)
    {
        juce::AudioBuffer<float> copy (buffer);
        addDither (copy, bits);
        written = writer->writeFromAudioSampleBuffer (copy, 0, copy.getNumSamples());
    }
    else
    {
        written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    writer.reset(); // completes the header

    return replacer.commit (written, "Write failed.", error);
}

} // namespace tsr
