#include "FxTestSupport.h"

#include "support/ChildOutput.h"
#include "support/TempFolder.h"
#include "support/ToolFile.h"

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
    // A tool that was not built is a failure, never a skip: the build makes it with the tests.
    void SetUp() override
    {
        ASSERT_TRUE (tool.existsAsFile()) << tool.getFullPathName() << " has not been built";
    }

    /** A 1 kHz tone on the left and a 100 Hz tone on the right, one second. */
    void writeInput()
    {
        writeInput (fx::sine (1000.0, 48000.0, 48000, 0.1f), fx::sine (100.0, 48000.0, 48000, 0.1f));
    }

    void writeInput (const fx::Signal& left, const fx::Signal& right)
    {
        const int frames = (int)left.size();
        juce::AudioBuffer<float> audio (2, frames);
        audio.copyFrom (0, 0, left.data(), frames);
        audio.copyFrom (1, 0, right.data(), frames);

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
        printed = test::readAllOutput (process);
        return (int)process.getExitCode();
    }

    juce::String runPython (const juce::String& script)
    {
        const auto file = folder.file ("judge.py");
        file.replaceWithText (script);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (juce::StringArray{"/usr/bin/python3", file.getFullPathName(),
                                                      input.getFullPathName(), output.getFullPathName()}));
        return test::readAllOutput (process);
    }

    TempFolder folder;
    juce::File tool{test::toolFile ("tsr_fx")};
    juce::File input{folder.file ("in.wav")};
    juce::File output{folder.file ("out.wav")};
    juce::String printed;
};

// The judges are Debian's /usr/bin/python3 with numpy, which a Windows build cannot start;
// there the tool's own checks still run. On Linux a missing judge fails the test.
#if JUCE_WINDOWS
#define TSR_NEEDS_PYTHON_JUDGE() GTEST_SKIP() << "the numpy judge runs in the Linux build"
#else
#define TSR_NEEDS_PYTHON_JUDGE() ASSERT_TRUE (juce::File ("/usr/bin/python3").existsAsFile())
#endif

// Reads the data chunk of a float WAV by walking the RIFF chunks; the judges below follow it.
constexpr const char* readWavScript = R"(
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

a, b = read_float_wav(sys.argv[1]), read_float_wav(sys.argv[2])
assert a.shape == b.shape, (a.shape, b.shape)
)";

// Each channel's gain at its tone, with a Hann-windowed FFT.
constexpr const char* toneGainScript = R"(
def level(x, hz, rate=48000):
    x = x[len(x) // 2:]
    w = np.hanning(len(x))
    spectrum = np.abs(np.fft.rfft(x * w))
    return spectrum[int(round(hz * len(x) / rate))]

print('%.3f %.3f' % (20 * np.log10(level(b[:, 0], 1000) / level(a[:, 0], 1000)),
                     20 * np.log10(level(b[:, 1], 100) / level(a[:, 1], 100))))
)";

TEST_F (FxToolTest, EqBellIsHeardWhereItWasSet)
{
    TSR_NEEDS_PYTHON_JUDGE();
    writeInput();
    ASSERT_EQ (runTool ({"--module", "eq", "--set", "eq_mg=12", "--set", "eq_mf=1000", "--set", "eq_lg=0"}),
               0)
        << printed;

    const auto judged = juce::StringArray::fromTokens (
        runPython (juce::String (readWavScript) + toneGainScript).trim(), " ", "");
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
    EXPECT_TRUE (printed.contains ("Could not decode " + input.getFileName() + " (damaged or unsupported encoding)."))
        << printed;
}

// A whole chain from a preset: every one of the row's values written out, the filter set to a
// 2 kHz 24 dB low-pass and a clean 250 ms delay without feedback, mixed half and half. A click
// at 0.1 s must come out low-passed, and again 250 ms later; numpy finds both.
//
//   in   |                          out  ∧ (0.1 s)           ∧ (0.35 s)
//        0.1 s                           dull click          its echo
constexpr const char* clickEchoScript = R"(
x, y = a[:, 0], b[:, 0]
rate = 48000
direct = int(np.argmax(np.abs(y[:int(0.2 * rate)])))
echo = int(0.2 * rate) + int(np.argmax(np.abs(y[int(0.2 * rate):int(0.6 * rate)])))

def high_over_low_db(s):
    spectrum = np.abs(np.fft.rfft(s * np.hanning(len(s)))) ** 2
    hz = np.fft.rfftfreq(len(s), 1.0 / rate)
    return 10 * np.log10(spectrum[hz > 8000].mean() / spectrum[(hz > 50) & (hz < 1000)].mean())

window = slice(int(0.05 * rate), int(0.2 * rate))
print('%.3f %.3f %.3f' % ((echo - direct) * 1000.0 / rate, abs(y[echo]) / abs(y[direct]),
                          high_over_low_db(y[window]) - high_over_low_db(x[window])))
)";

/** Every parameter of the row at its default, then the changes, as id=value lines. */
juce::String presetText (const juce::StringArray& changes)
{
    juce::String text = "# a pad's effect row\n\n";
    for (int i = 0; i < numPadParams; ++i)
        text << padParamTable[(size_t)i].id << "=" << padParamTable[(size_t)i].defaultValue << "\n";
    return text + changes.joinIntoString ("\n") + "\n";
}

TEST_F (FxToolTest, ChainRunsAPresetRow)
{
    TSR_NEEDS_PYTHON_JUDGE();
    fx::Signal click (48000, 0.0f);
    click[4800] = 0.8f;
    writeInput (click, click);

    const auto preset = folder.file ("pad.txt");
    preset.replaceWithText (
        presetText ({"flt_on=1", "flt_type=0", "flt_cut=2000", "  dly_on = 1", "dly_model=2", "dly_sync=0",
                     "dly_time=250", "dly_fb=0", "dly_mix=0.5"}));
    ASSERT_EQ (runTool ({"--module", "chain", "--preset", preset.getFullPathName()}), 0) << printed;

    const auto judged = juce::StringArray::fromTokens (
        runPython (juce::String (readWavScript) + clickEchoScript).trim(), " ", "");
    ASSERT_EQ (judged.size(), 3) << judged.joinIntoString (" ");
    EXPECT_NEAR (judged[0].getDoubleValue(), 250.0, 0.5) << "echo delay in ms";
    EXPECT_GT (judged[1].getDoubleValue(), 0.25) << "echo against the direct click";
    EXPECT_LT (judged[2].getDoubleValue(), -30.0) << "highs above 8 kHz against the lows, in dB";

    // The order word is taken as given; a set value after the preset overrides it.
    ASSERT_EQ (runTool ({"--module", "chain", "--preset", preset.getFullPathName(), "--set", "dly_on=0",
                         "--order", "0x9876543201"}),
               0)
        << printed;

    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    const std::array cases{Case{{"--module", "chain", "--preset", "no-such-file.txt"}, "cannot read preset"},
                           Case{{"--module", "chain", "--order", "98765x3210"}, "hexadecimal word"},
                           Case{{"--module", "chain", "--order", "0x"}, "hexadecimal word"},
                           Case{{"--module", "chain", "--set", "dly_time=fast"}, "not a number"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (runTool (c.args), 2) << c.message;
        EXPECT_TRUE (printed.contains (c.message)) << printed;
    }
}

// A preset broken byte by byte, cut short at every byte or with a byte replaced, is either
// read or refused with a message naming the preset line; the tool never falls over.
TEST_F (FxToolTest, BrokenPresetsAreRefusedClearly)
{
    writeInput (fx::sine (440.0, 48000.0, 480, 0.5f), fx::sine (440.0, 48000.0, 480, 0.5f));
    const std::string valid = "# pad\nflt_on=1\ndly_time=250\n";
    const auto preset = folder.file ("broken.txt");

    std::vector<std::string> broken;
    for (size_t i = 0; i < valid.size(); ++i)
    {
        broken.push_back (valid.substr (0, i));
        for (const char replacement : {'=', '\xff', '\0'})
        {
            auto changed = valid;
            changed[i] = replacement;
            broken.push_back (changed);
        }
    }
    for (const auto& text : broken)
    {
        preset.deleteFile(); // an empty preset is still a file, which replaceWithData would not leave
        juce::FileOutputStream (preset).write (text.data(), text.size());
        output.deleteFile();
        const int code = runTool ({"--module", "chain", "--preset", preset.getFullPathName()});
        if (code == 0)
            EXPECT_TRUE (output.existsAsFile()) << "no output for " << text;
        else
            EXPECT_TRUE (code == 2 && printed.contains ("tsr_fx: preset line")) << code << " " << printed;
    }
}

} // namespace
} // namespace tsr::test
