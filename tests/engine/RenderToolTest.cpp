#include "RenderTool.h"

#include <array>
#include <vector>

namespace tsr::test::render
{
namespace
{

// The render tool plays the same input into the same file whatever its block size, as long as
// nothing changes while it plays. The situations:
//
//   notes anywhere   | three pads hit at odd frames all over a block grid of 64, 256 or
//                    | 4096 frames, through effects that do not move with time (filter, EQ,
//                    | compressor, colour, exciter)
//   chains together  | every one of the ten modules on, in the pad chain and the pool slot's
//                    | chain; the pads' first notes fall in the first block of every size, so
//                    | their chains start on frame 0 whatever the size, and later notes come
//                    | while the tails still keep the chains running
//   swung pattern    | one pad on every sixteenth of a bar at 62 % swing, on the engine's
//                    | own transport
//
// A pad's chains start on the first frame of the block in which they are woken (and stop at
// the end of the block in which their tail is over), so modules that move with time (the
// chorus and delay modulation, the reverb's, the lo-fi clock, the drive's settling) would
// start at other moments with other block sizes: the second case keeps that apart.
constexpr std::array blockSizes{64, 256, 4096};
constexpr double sameRender = 1.0e-6;

// Ticks at 120 BPM and 960 ticks per beat: 25 frames a tick, so odd ticks are odd frames.
// Each pad is hit again before its last note has died away (A01 plays 576 ticks, A02 960,
// A03 384), so its chains run from its first note to its last: when a chain falls silent
// long enough it retires at the end of a block, and the block size would decide whether a
// late note finds it fresh or still holding the compressor's recovery.
constexpr std::array<Hit, 12> scatteredHits{{
    {1, 0, 100},
    {37, 1, 90},
    {203, 2, 70},
    {459, 0, 127},
    {461, 1, 64},
    {501, 2, 100},
    {827, 2, 127},
    {1001, 0, 50},
    {1023, 1, 80},
    {1151, 2, 90},
    {1541, 1, 100},
    {2047, 1, 60},
}};

constexpr std::array<Hit, 8> hitsWithChainsTogether{{
    {1, 0, 100},
    {1, 1, 90},
    {459, 0, 127},
    {461, 1, 64},
    {1023, 1, 100},
    {1541, 0, 80},
    {2047, 1, 50},
    {2049, 0, 127},
}};

constexpr std::array<const char*, 10> moduleSwitches{"flt_on", "eq_on",  "cmp_on", "drv_on", "col_on",
                                                     "exc_on", "lof_on", "cho_on", "dly_on", "rev_on"};

class RenderBlockSizes : public RenderToolFixture
{
protected:
    /** Renders the same arguments once per block size and expects the same samples. */
    void expectSameRenderForEveryBlockSize (const juce::StringArray& arguments)
    {
        std::vector<juce::AudioBuffer<float>> renders;
        for (const int size : blockSizes)
        {
            const auto out = folder.file ("out" + juce::String (size) + ".wav");
            auto all = arguments;
            all.addArray ({"--out", out.getFullPathName(), "--block", juce::String (size)});
            const auto result = run (all);
            ASSERT_EQ (result.exitCode, 0) << result.printed;
            renders.push_back (readWav (out));
            ASSERT_GT (renders.back().getNumSamples(), 0);
            EXPECT_GT (renders.back().getMagnitude (0, renders.back().getNumSamples()), 0.05f)
                << "block " << size << " rendered silence";
        }
        for (size_t i = 1; i < renders.size(); ++i)
            EXPECT_LE (largestDifference (renders[0], renders[i]), sameRender)
                << "blocks of " << blockSizes[0] << " and " << blockSizes[i];
    }

    juce::StringArray threePads() const
    {
        return {"--load", "A01=" + writeHit ("a.wav", 440.0, 0.3).getFullPathName(),
                "--load", "A02=" + writeHit ("b.wav", 330.0, 0.5).getFullPathName(),
                "--load", "A03=" + writeHit ("c.wav", 880.0, 0.2).getFullPathName()};
    }
};

TEST_F (RenderBlockSizes, NotesAnywhereThroughTimeInvariantEffects)
{
    auto arguments = threePads();
    arguments.addArray ({"--midi", writeMidi ("scattered.mid", scatteredHits).getFullPathName(), "--tail", "1"});
    for (const auto* setting : {"A02:tune=7", "A02:flt_on=1", "A02:flt_cut=2500", "A02:flt_res=0.5", "A02:eq_on=1",
                                "A02:eq_mg=6", "A02:cmp_on=1", "A03:tune=-12", "A03:col_on=1", "A03:exc_on=1",
                                "A01:pan=-0.5"})
        arguments.addArray ({"--set", setting});
    expectSameRenderForEveryBlockSize (arguments);
}

TEST_F (RenderBlockSizes, EveryModuleWhenTheChainsStartTogether)
{
    auto arguments = threePads();
    arguments.addArray ({"--midi", writeMidi ("together.mid", hitsWithChainsTogether).getFullPathName(), "--tail", "1"});
    arguments.addArray ({"--set", "A02:tune=5"});
    // The lo-fi quantiser at 24 bits: at its default 12 it turns a rounding difference of the
    // filter or the drive (some 1e-8 from one block size to another) into a whole step of
    // 2 / 4096 now and then, whenever a sample lies on a step's edge.
    for (const auto* pad : {"A01", "A02"})
        for (const auto* option : {"--set", "--slot-set"})
        {
            for (const auto* module : moduleSwitches)
                arguments.addArray ({option, juce::String (pad) + ":" + module + "=1"});
            arguments.addArray ({option, juce::String (pad) + ":lof_bits=24"});
        }
    expectSameRenderForEveryBlockSize (arguments);
}

// One bar of sixteenths at 62 % swing, 120 BPM, 48 kHz: a sixteenth is 6000 frames, and the
// second of each pair starts 1.24 sixteenths after the first (7440 frames). Each hit is a
// 40 ms tone that starts at full level, so its onset is its first sample above the noise.
TEST_F (RenderBlockSizes, ASwungPatternPlaysOnItsGridAtEveryBlockSize)
{
    const auto hit = writeHit ("tick.wav", 1000.0, 0.04);
    const juce::StringArray arguments{"--load", "A01=" + hit.getFullPathName(), "--steps", "A01 xxxx xxxx xxxx xxxx",
                                      "--swing", "62", "--tail", "0.5"};
    expectSameRenderForEveryBlockSize (arguments);

    const auto render = readWav (folder.file ("out64.wav"));
    ASSERT_EQ (render.getNumSamples(), 96000 + 24000) << "one bar of 4/4 at 120 BPM and the tail";

    std::vector<int> onsets;
    int silent = 1000;
    for (int i = 0; i < render.getNumSamples(); ++i)
    {
        const bool sounding = std::abs (render.getSample (0, i)) > 1.0e-3f;
        if (sounding && silent >= 1000)
            onsets.push_back (i);
        silent = sounding ? 0 : silent + 1;
    }
    ASSERT_EQ (onsets.size(), 16u);
    for (int step = 0; step < 16; ++step)
    {
        const int expected = (step / 2) * 12000 + (step % 2) * 7440;
        EXPECT_GE (onsets[(size_t)step], expected) << "step " << step;
        EXPECT_LE (onsets[(size_t)step], expected + 2) << "step " << step;
    }
}

// The header and the level, judged by sox: rate, channels, length, sample format, and sound.
// The last event of the file (a note-off) lies at tick 2287: 57175 frames, plus that frame
// and half a second of tail.
#if JUCE_WINDOWS
#define TSR_NEEDS_SOX() GTEST_SKIP() << "sox judges the files in the Linux build"
#else
#define TSR_NEEDS_SOX() ASSERT_TRUE (juce::File ("/usr/bin/soxi").existsAsFile()) << "sox is missing"
#endif

struct Format
{
    const char* bits;
    const char* encoding;
};

constexpr std::array formats{Format{"32", "32-bit Floating Point PCM"}, Format{"24", "24-bit Signed Integer PCM"}};

TEST_F (RenderBlockSizes, SoxReadsTheHeaderAndHearsTheRender)
{
    TSR_NEEDS_SOX();
    const auto midi = writeMidi ("scattered.mid", scatteredHits);
    const auto sample = writeHit ("a.wav", 440.0, 0.3);
    for (const auto& format : formats)
    {
        const auto out = folder.file (juce::String ("out") + format.bits + ".wav");
        const auto result = run ({"--out", out.getFullPathName(), "--load", "A01=" + sample.getFullPathName(),
                                  "--load", "A02=" + sample.getFullPathName(), "--midi", midi.getFullPathName(),
                                  "--tail", "0.5", "--bits", format.bits, "--rate", "48000"});
        ASSERT_EQ (result.exitCode, 0) << result.printed;

        const auto soxi = [&] (const char* flag) { return runProgram ({"/usr/bin/soxi", "-V1", flag, out.getFullPathName()}).trim(); };
        EXPECT_EQ (soxi ("-r"), "48000");
        EXPECT_EQ (soxi ("-c"), "2");
        EXPECT_EQ (soxi ("-s"), juce::String (57175 + 1 + 24000));
        EXPECT_EQ (soxi ("-b") + "-bit " + soxi ("-e"), format.encoding);

        const auto stat = runProgram ({"/usr/bin/sox", "-V1", out.getFullPathName(), "-n", "stat"},
                                      juce::ChildProcess::wantStdErr);
        const auto maximum = stat.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).trim().getDoubleValue();
        EXPECT_GT (maximum, 0.2) << stat;
        EXPECT_LT (maximum, 1.0) << stat;
    }
}

// Wrong input ends the tool with its sentence and a non-zero code: 2 for what the command
// line asks wrongly, 1 for files that cannot be read or written.
struct Refusal
{
    const char* what;
    std::array<const char*, 6> arguments; // after --out; "@" stands for the test folder
    int exitCode;
    const char* says;
};

constexpr std::array refusals{
    Refusal{"missing sample", {"--load", "A01=@/none.wav", "--steps", "A01 x"}, 1, "none.wav does not exist or is not a file."},
    Refusal{"damaged sample", {"--load", "A01=@/text.wav", "--steps", "A01 x"}, 1,
            "Could not decode text.wav (damaged or unsupported encoding)."},
    Refusal{"unsupported type", {"--load", "A01=@/notes.txt", "--steps", "A01 x"}, 1, "Unsupported file type: notes.txt"},
    Refusal{"missing MIDI file", {"--load", "A01=@/a.wav", "--midi", "@/none.mid"}, 1, "none.mid does not exist."},
    Refusal{"not a MIDI file", {"--load", "A01=@/a.wav", "--midi", "@/notes.txt"}, 1,
            "notes.txt is not a Standard MIDI File, or it is damaged."},
    Refusal{"no such pad", {"--load", "Q99=@/a.wav", "--steps", "A01 x"}, 2, "--load needs PAD=FILE"},
    Refusal{"pad past Z16", {"--load", "416=@/a.wav", "--steps", "A01 x"}, 2, "--load needs PAD=FILE"},
    Refusal{"no score", {"--load", "A01=@/a.wav"}, 2, "give either --midi or a pattern"},
    Refusal{"both scores", {"--load", "A01=@/a.wav", "--steps", "A01 x", "--midi", "@/a.mid"}, 2,
            "give either --midi or a pattern"},
    Refusal{"bad step", {"--load", "A01=@/a.wav", "--steps", "A01 x-y-"}, 2, "--steps: 'y' is not a step (x, o, - or .)"},
    Refusal{"lane without steps", {"--load", "A01=@/a.wav", "--steps", "A01"}, 2, "--steps: pad A01 has no steps"},
    Refusal{"unknown parameter", {"--load", "A01=@/a.wav", "--steps", "A01 x", "--set", "A01:loudness=1"}, 2,
            "unknown parameter in loudness=1"},
    Refusal{"slot of no sample", {"--load", "A01=@/a.wav", "--steps", "A01 x", "--slot-set", "B01:rev_on=1"}, 2,
            "pad B01 has no sample in the pool"},
    Refusal{"block too long", {"--load", "A01=@/a.wav", "--steps", "A01 x", "--block", "8192"}, 2,
            "--block must be 1 to 4096 frames, not 8192"},
    Refusal{"block of none", {"--load", "A01=@/a.wav", "--steps", "A01 x", "--block", "0"}, 2,
            "--block must be 1 to 4096 frames, not 0"},
    Refusal{"odd bit depth", {"--load", "A01=@/a.wav", "--bits", "16"}, 2, "--bits must be 32 or 24, not 16"},
    Refusal{"negative tail", {"--load", "A01=@/a.wav", "--tail", "-1"}, 2, "--tail must be 0 to 60 seconds, not -1"},
    Refusal{"rate as text", {"--load", "A01=@/a.wav", "--rate", "fast"}, 2, "--rate must be 8000 to 192000 Hz"},
    Refusal{"unknown option", {"--load", "A01=@/a.wav", "--loud", "1"}, 2, "unknown option --loud"},
    Refusal{"value missing", {"--load", "A01=@/a.wav", "--steps"}, 2, "missing value after --steps"},
    Refusal{"folder to write", {"--load", "A01=@/a.wav", "--steps", "A01 x", "--out", "@/none/out.wav"}, 1,
            "cannot write"},
};

TEST_F (RenderBlockSizes, RefusesWhatItCannotDoWithItsReason)
{
    writeHit ("a.wav", 440.0, 0.1);
    folder.file ("text.wav").replaceWithText ("RIFF this is no wave");
    folder.file ("notes.txt").replaceWithText ("a pad sampler plays samples");
    const auto out = folder.file ("out.wav");
    const auto path = folder.folder().getFullPathName();

    for (const auto& refusal : refusals)
    {
        juce::StringArray arguments{"--out", out.getFullPathName()};
        for (const auto* argument : refusal.arguments)
            if (argument != nullptr)
                arguments.add (juce::String (argument).replace ("@", path));

        out.deleteFile();
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, refusal.exitCode) << refusal.what << ": " << result.printed;
        EXPECT_TRUE (result.printed.startsWith ("tsr_render: ")) << refusal.what << ": " << result.printed;
        EXPECT_TRUE (result.printed.contains (refusal.says)) << refusal.what << ": " << result.printed;
        EXPECT_FALSE (out.existsAsFile()) << refusal.what;
    }
}

} // namespace
} // namespace tsr::test::render
