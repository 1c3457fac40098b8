#include "FxTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace tsr::test
{
namespace
{

// The command-line effect tool, judged from outside: a stereo file of a 1 kHz tone on the left
// and a 100 Hz tone on the right goes through the EQ with a +12 dB bell at 1 kHz; numpy,
// reading the written WAV on its own, must find the left tone 12 dB up and the right one
// untouched.
class FxToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if JUCE_WINDOWS
        GTEST_SKIP() << "needs /usr/bin/python3 with numpy, which the Windows build does not have";
#else
        if (!juce::File ("/usr/bin/python3").existsAsFile())
            GTEST_SKIP() << "/usr/bin/python3 is not installed";
        if (!tool.existsAsFile())
            GTEST_SKIP() << "tsr_fx has not been built";
#endif
    }

    void writeInput()
    {
        juce::AudioBuffer<float> audio (2, 48000);
        const auto left = fx::sine (1000.0, 48000.0, 48000, 0.1f);
        const auto right = fx::sine (100.0, 48000.0, 48000, 0.1f);
        audio.copyFrom (0, 0, left.data(), 48000);
        audio.copyFrom (1, 0, right.data(), 48000);

        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (input);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), 48000.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    /** Runs the tool; returns its exit code and keeps what it printed. */
    int runTool (const juce::StringArray& extra)
    {
        juce::StringArray command{tool.getFullPathName(), "--in", input.getFullPathName(), "--out",
                                  output.getFullPathName()};
        command.addArray (extra);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command));
        printed = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return (int)process.getExitCode();
    }

    juce::String runPython (const juce::String& script)
    {
        const auto file = folder.file ("judge.py");
        file.replaceWithText (script);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (juce::StringArray{"/usr/bin/python3", file.getFullPathName(),
                                                      input.getFullPathName(), output.getFullPathName()}));
        const auto result = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return result;
    }

    TempFolder folder;
    juce::File tool{juce::File (TSR_TOOLS_DIR).getChildFile ("tsr_fx")};
    juce::File input{folder.file ("in.wav")};
    juce::File output{folder.file ("out.wav")};
    juce::String printed;
};

// Reads the data chunk of a float WAV by walking the RIFF chunks, then measures each channel's
// gain at its tone with a Hann-windowed FFT.
constexpr const char* judgeScript = R"(
import struct, sys
import numpy as np

def read_float_wav(path):
    data = open(path, 'rb').read()
    assert data[0:4] == b'RIFF' and data[8:12] == b'WAVE'
    pos, channels, fmt = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b'fmt ':
            fmt, channels = struct.unpack('<HH', body[0:4])
            if fmt == 0xFFFE:
                fmt = struct.unpack('<H', body[24:26])[0]
        elif tag == b'data':
            assert fmt == 3, 'not IEEE float'
            return np.frombuffer(body, dtype='<f4').reshape(-1, channels)
        pos += 8 + size + (size & 1)
    raise SystemExit('no data chunk')

def level(x, hz, rate=48000):
    x = x[len(x) // 2:]
    w = np.hanning(len(x))
    spectrum = np.abs(np.fft.rfft(x * w))
    return spectrum[int(round(hz * len(x) / rate))]

a, b = read_float_wav(sys.argv[1]), read_float_wav(sys.argv[2])
assert a.shape == b.shape, (a.shape, b.shape)
print('%.3f %.3f' % (20 * np.log10(level(b[:, 0], 1000) / level(a[:, 0], 1000)),
                     20 * np.log10(level(b[:, 1], 100) / level(a[:, 1], 100))))
)";

TEST_F (FxToolTest, EqBellIsHeardWhereItWasSet)
{
    writeInput();
    ASSERT_EQ (runTool ({"--module", "eq", "--set", "eq_mg=12", "--set", "eq_mf=1000", "--set", "eq_lg=0"}),
               0)
        << printed;

    const auto judged = juce::StringArray::fromTokens (runPython (judgeScript).trim(), " ", "");
    ASSERT_EQ (judged.size(), 2) << judged.joinIntoString (" ");
    EXPECT_NEAR (judged[0].getDoubleValue(), 12.0, 0.1);
    EXPECT_NEAR (judged[1].getDoubleValue(), 0.0, 0.3);
}

TEST_F (FxToolTest, RunsSeveralModulesAndRefusesBadInput)
{
    writeInput();
    ASSERT_EQ (
        runTool ({"--module", "filter", "--module", "eq", "--set", "flt_cut=20000", "--set", "flt_res=0"}), 0)
        << printed;
    EXPECT_TRUE (output.existsAsFile());

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    const std::array cases{Case{{"--module", "eq", "--set", "eq_nope=1"}, "unknown parameter"},
                           Case{{"--module", "chorusline"}, "unknown module"},
                           Case{{"--set", "eq_mg=3"}, "at least one --module"},
                           Case{{"--module"}, "missing value"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (runTool (c.args), 2) << c.message;
        EXPECT_TRUE (printed.contains (c.message)) << printed;
    }

    input.replaceWithText ("not a wave file");
    EXPECT_EQ (runTool ({"--module", "eq"}), 2);
    EXPECT_TRUE (printed.contains ("cannot read")) << printed;
}

} // namespace
} // namespace tsr::test
