#include "engine/analysis/KeyDetection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace tsr
{
namespace
{
constexpr double pi = 3.141592653589793;

/** One note of a synthetic recording: a harmonic tone with 10 ms fades. */
struct Tone
{
    double midi;
    double start; // seconds
    double duration;
    float gain = 0.2f;
    int harmonics = 4; // partial h has amplitude 1 / h
};

/** Renders tones whose pitches are known exactly, tuned `cents` away from A = 440 Hz. */
std::vector<float> render (const std::vector<Tone>& tones, double sampleRate, double seconds,
                           double cents = 0.0)
{
    std::vector<float> out ((size_t)(seconds * sampleRate), 0.0f);
    for (const auto& tone : tones)
    {
        const auto frequency = 440.0 * std::pow (2.0, (tone.midi - 69.0 + cents / 100.0) / 12.0);
        const auto first = (size_t)(tone.start * sampleRate);
        const auto count = std::min ((size_t)(tone.duration * sampleRate), out.size() - first);
        const auto fade = 0.01 * sampleRate;
        for (size_t i = 0; i < count; ++i)
        {
            const auto envelope = std::min ({1.0, i / fade, (count - i) / fade});
            double value = 0.0;
            for (int h = 1; h <= tone.harmonics && h * frequency < 0.45 * sampleRate; ++h)
                value += std::sin (2.0 * pi * h * frequency * (double)i / sampleRate) / h;
            out[first + i] += (float)(tone.gain * envelope * value);
        }
    }
    return out;
}

KeyEstimate detectMono (const std::vector<float>& samples, double sampleRate)
{
    const float* channels[] = {samples.data()};
    return detectKey (channels, 1, (int)samples.size(), sampleRate);
}

void expectNoKey (const KeyEstimate& key)
{
    EXPECT_EQ (key.tonic, -1);
    EXPECT_EQ (key.noteNumber, -1);
    EXPECT_FALSE (key.minor);
    EXPECT_FALSE (key.relativeClose);
    EXPECT_FALSE (key.singleNote);
    EXPECT_EQ (key.confidence, 0.0f);
    EXPECT_EQ (key.cents, 0.0f);
    for (const auto value : key.chroma)
        EXPECT_EQ (value, 0.0f);
}

float chromaSum (const KeyEstimate& key)
{
    float sum = 0.0f;
    for (const auto value : key.chroma)
        sum += value;
    return sum;
}

/** A phrase that states a key beyond doubt, transposed to `tonic` (a MIDI note near middle C):

        scale   1 2 3 4 5 6 7 8            (harmonic minor: raised seventh)
        chords  I  IV  V  I   over a bass an octave down
*/
std::vector<Tone> cadence (int tonic, bool minor)
{
    const std::array<int, 8> majorScale{0, 2, 4, 5, 7, 9, 11, 12};
    const std::array<int, 8> minorScale{0, 2, 3, 5, 7, 8, 11, 12};
    const int third = minor ? 3 : 4;
    const int sixth = minor ? 8 : 9;
    const std::array<std::array<int, 3>, 4> chords{
        {{0, third, 7}, {5, sixth, 12}, {7, 11, 14}, {0, third, 7}}};

    std::vector<Tone> tones;
    double time = 0.0;
    for (const auto step : minor ? minorScale : majorScale)
    {
        tones.push_back ({(double)(tonic + step), time, 0.3});
        time += 0.25;
    }
    for (const auto& chord : chords)
    {
        tones.push_back ({(double)(tonic - 12 + chord[0]), time, 1.0});
        for (const auto interval : chord)
            tones.push_back ({(double)(tonic + interval), time, 1.0, 0.15f});
        time += 1.0;
    }
    return tones;
}

constexpr double cadenceSeconds = 6.5;

/** Checks the key decision against the 24 profile scores of the estimate's own chroma. The
    recordings here are clean tones, so every frame is fully tonal and the confidence reduces
    to 0.65 x fit + 0.35 x margin. */
void expectScoredByTheProfiles (const KeyEstimate& key)
{
    float best = -2.0f;
    float second = -2.0f;
    int bestTonic = -1;
    bool bestMinor = false;
    for (int q = 0; q < 12; ++q)
    {
        for (const bool minor : {false, true})
        {
            const auto score = keyProfileCorrelation (key.chroma.data(),
                                                      (minor ? minorKeyProfile : majorKeyProfile).data(), q);
            second = std::max (second, std::min (best, score));
            if (score > best)
                std::tie (best, bestTonic, bestMinor) = std::tuple{score, q, minor};
        }
    }
    const auto relative =
        keyProfileCorrelation (key.chroma.data(), (bestMinor ? majorKeyProfile : minorKeyProfile).data(),
                               (bestTonic + (bestMinor ? 3 : 9)) % 12);
    const auto fit = std::clamp ((best - 0.45f) * 2.5f, 0.0f, 1.0f);
    const auto margin = std::clamp ((best - second) * 12.5f, 0.0f, 1.0f);
    const auto confidence = 0.65f * fit + 0.35f * margin;

    EXPECT_EQ (key.minor, bestMinor);
    EXPECT_EQ (key.relativeClose, best - relative < 0.04f);
    EXPECT_NEAR (key.confidence, confidence, 1.0e-4f);
    EXPECT_EQ (key.tonic, confidence >= 0.18f ? bestTonic : -1);
}

struct KeyCase
{
    int tonicMidi;
    bool minor;
    double sampleRate;
};

TEST (KeyDetection, FindsTheKeyOfCadences)
{
    constexpr std::array<KeyCase, 9> cases{{
        {60, false, 44100.0}, // C major
        {55, false, 44100.0}, // G major
        {63, false, 48000.0}, // Eb major
        {62, false, 96000.0}, // D major
        {57, true, 44100.0},  // A minor
        {64, true, 44100.0},  // E minor
        {54, true, 48000.0},  // F# minor
        {62, true, 88200.0},  // D minor
        {65, true, 192000.0}, // F minor
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "tonic " << c.tonicMidi << (c.minor ? " minor @ " : " major @ ") << c.sampleRate);
        const auto key =
            detectMono (render (cadence (c.tonicMidi, c.minor), c.sampleRate, cadenceSeconds), c.sampleRate);
        EXPECT_EQ (key.tonic, c.tonicMidi % 12);
        EXPECT_EQ (key.minor, c.minor);
        EXPECT_FALSE (key.singleNote);
        EXPECT_EQ (key.noteNumber, -1);
        EXPECT_GE (key.confidence, 0.18f);
        EXPECT_LE (key.confidence, 1.0f);
        EXPECT_NEAR (key.cents, 0.0f, 2.0f);
        EXPECT_NEAR (chromaSum (key), 1.0f, 1.0e-5f);
        expectScoredByTheProfiles (key);
        EXPECT_TRUE (
            keyDisplayText (key, 0.0f).startsWith (noteName (c.tonicMidi) + (c.minor ? " MIN" : " MAJ")));
    }
}

TEST (KeyDetection, FoldsADetunedRecordingOntoTheRightKey)
{
    const auto key = detectMono (render (cadence (60, false), 44100.0, cadenceSeconds, 30.0), 44100.0);

    EXPECT_EQ (key.tonic, 0);
    EXPECT_FALSE (key.minor);
    EXPECT_NEAR (key.cents, 30.0f, 1.0f);
    EXPECT_TRUE (keyDisplayText (key, 0.0f).endsWith ("+30c")) << keyDisplayText (key, 0.0f);
    EXPECT_TRUE (keyDisplayText (key, 2.0f).startsWith ("D MAJ")) << keyDisplayText (key, 2.0f);

    // Nearly a quarter tone sharp, the partials still land on the classes of the in-tune
    // recording, with the same weights.
    const auto inTune = detectMono (render (cadence (60, false), 44100.0, cadenceSeconds), 44100.0);
    const auto sharp = detectMono (render (cadence (60, false), 44100.0, cadenceSeconds, 45.0), 44100.0);
    EXPECT_NEAR (sharp.cents, 45.0f, 1.0f);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR (sharp.chroma[i], inTune.chroma[i], 0.01f) << i;
}

TEST (KeyDetection, LeavesAmbiguousMaterialOpen)
{
    // The seven white keys at one level belong to C major and A minor alike.
    std::vector<Tone> white;
    for (const auto midi : {60, 62, 64, 65, 67, 69, 71})
        white.push_back ({(double)midi, 0.0, 3.0, 0.1f, 1});
    const auto diatonic = detectMono (render (white, 44100.0, 3.0), 44100.0);
    EXPECT_TRUE (diatonic.relativeClose);
    expectScoredByTheProfiles (diatonic);
    EXPECT_TRUE (keyDisplayText (diatonic, 0.0f) == "C MAJ / A MIN" ||
                 keyDisplayText (diatonic, 0.0f) == "A MIN / C MAJ")
        << keyDisplayText (diatonic, 0.0f);

    // A4 and Bb4 at one level fit no key: whichever way their balance tips by a few percent,
    // the best of the 24 keys correlates below 0.52 and barely beats the runner-up, which
    // keeps the confidence under 0.12. The chroma is kept all the same.
    const auto cluster =
        detectMono (render ({{69, 0.0, 3.0, 0.1f, 1}, {70, 0.0, 3.0, 0.1f, 1}}, 44100.0, 3.0), 44100.0);
    EXPECT_EQ (cluster.tonic, -1);
    EXPECT_FALSE (cluster.singleNote);
    EXPECT_LT (cluster.confidence, 0.18f);
    expectScoredByTheProfiles (cluster);
    EXPECT_NEAR (cluster.chroma[9] + cluster.chroma[10], 1.0f, 1.0e-5f);
    EXPECT_EQ (keyDisplayText (cluster, 0.0f), "NO CLEAR KEY");
}

TEST (KeyDetection, WeighsPitchesByABellAround440Hz)
{
    // D2 and A4 at the same level: D2 lies 2.6 octaves below the centre of the weighting and
    // counts about a quarter as much, so the sample reads as the note A.
    const auto key =
        detectMono (render ({{69, 0.0, 3.0, 0.1f, 1}, {38, 0.0, 3.0, 0.1f, 1}}, 44100.0, 3.0), 44100.0);
    EXPECT_TRUE (key.singleNote);
    EXPECT_EQ (key.noteNumber, 69);
}

TEST (KeyDetection, NamesTheLowestOctaveThatCarriesEnergy)
{
    // C4 with a C3 below it. The octaves share a pitch class; C3 names the note as long as its
    // square-root magnitude reaches 0.3 of C4's, i.e. from about 0.09 of C4's amplitude.
    constexpr std::array<std::pair<float, int>, 3> cases{{{0.03f, 48}, {0.0025f, 60}, {0.5f, 48}}};

    for (const auto& [lowGain, note] : cases)
    {
        const auto key = detectMono (
            render ({{60, 0.0, 3.0, 0.1f, 1}, {48, 0.0, 3.0, lowGain, 1}}, 44100.0, 3.0), 44100.0);
        EXPECT_TRUE (key.singleNote) << lowGain;
        EXPECT_EQ (key.noteNumber, note) << lowGain;
    }
}

TEST (KeyDetection, MixesStereoToMono)
{
    // The bass line on the left, scale and chords on the right: only their mix states the key.
    std::vector<Tone> left;
    std::vector<Tone> right;
    for (const auto& tone : cadence (57, true))
        (tone.midi < 57 ? left : right).push_back (tone);
    const auto l = render (left, 44100.0, cadenceSeconds);
    const auto r = render (right, 44100.0, cadenceSeconds);
    const float* channels[] = {l.data(), r.data()};

    const auto key = detectKey (channels, 2, (int)l.size(), 44100.0);

    EXPECT_EQ (key.tonic, 9);
    EXPECT_TRUE (key.minor);

    // A tone in antiphase cancels in the mix; a whisper in both channels stays under the gate.
    auto inverted = l;
    for (auto& x : inverted)
        x = -x;
    const float* antiphase[] = {l.data(), inverted.data()};
    expectNoKey (detectKey (antiphase, 2, (int)l.size(), 44100.0));

    const auto whisper = render ({{69, 0.0, 3.0, 4.0e-4f, 1}}, 44100.0, 3.0);
    const float* both[] = {whisper.data(), whisper.data()};
    expectNoKey (detectKey (both, 2, (int)whisper.size(), 44100.0));
}

struct NoteCase
{
    double midi;
    double cents;
    int harmonics;
    const char* text;
};

TEST (KeyDetection, NamesASustainedNote)
{
    // MIDI note 60 shows as C5: the octave number is one higher than the common C4 naming.
    constexpr std::array<NoteCase, 7> cases{{
        {69, 0, 1, "NOTE A5"},
        {60, 0, 1, "NOTE C5"},
        {60, 0, 6, "NOTE C5"},
        {40, 0, 6, "NOTE E3"}, // a low note whose upper partials outweigh it in the bell
        {82, 0, 3, "NOTE Bb6"},
        {69, 30, 4, "NOTE A5 +30c"},
        {55, -20, 2, "NOTE G4 -20c"},
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto key =
            detectMono (render ({{c.midi, 0.0, 2.0, 0.3f, c.harmonics}}, 44100.0, 2.0, c.cents), 44100.0);
        EXPECT_TRUE (key.singleNote);
        EXPECT_EQ (key.tonic, (int)c.midi % 12);
        EXPECT_EQ (key.noteNumber, (int)c.midi);
        EXPECT_NEAR (key.cents, c.cents, 1.0);
        EXPECT_GT (key.confidence, 0.0f);
        EXPECT_FALSE (key.minor);
        EXPECT_FALSE (key.relativeClose);
        EXPECT_NEAR (chromaSum (key), 1.0f, 1.0e-5f);
        EXPECT_EQ (keyDisplayText (key, 0.0f), c.text);
    }
}

TEST (KeyDetection, SilenceAndSoundsBelowTheGateHaveNoKey)
{
    // The gate sits at a mean square of 1e-7 per frame: a sine of peak 4e-4 stays under it,
    // one of 1e-3 passes.
    const auto silence = std::vector<float> (44100 * 3, 0.0f);
    const auto whisper = render ({{69, 0.0, 3.0, 4.0e-4f, 1}}, 44100.0, 3.0);
    const auto quiet = render ({{69, 0.0, 3.0, 1.0e-3f, 1}}, 44100.0, 3.0);

    for (const auto* samples : {&silence, &whisper})
    {
        const auto key = detectMono (*samples, 44100.0);
        expectNoKey (key);
        EXPECT_EQ (keyDisplayText (key, 0.0f), "NO CLEAR KEY");
    }
    EXPECT_EQ (detectMono (quiet, 44100.0).noteNumber, 69);
}

struct ResolutionCase
{
    double sampleRate;
    bool lowPairMerges;
    bool highPairMerges;
};

TEST (KeyDetection, KeepsAboutThreeHertzBinsAtEveryCommonRate)
{
    // Two tones a semitone apart, the upper one softer. Two peaks need at least three bins
    // between them. With bins of about 2.9 Hz, E2 + F2 (4.9 Hz apart) merge into one peak, so
    // only E is heard, while G3 + Ab3 (11.7 Hz apart) both count. 48000 Hz must therefore
    // analyse with 16384 points, 96000 Hz with 32768 and 192000 Hz with 65536. The first and
    // last rows show what a window twice or half as long would do: 16384 points at 24000 Hz
    // give 1.5 Hz bins, 65536 points at 384000 Hz give 5.9 Hz bins.
    constexpr std::array<ResolutionCase, 8> cases{{
        {24000.0, false, false},
        {44100.0, true, false},
        {48000.0, true, false},
        {88200.0, true, false},
        {96000.0, true, false},
        {176400.0, true, false},
        {192000.0, true, false},
        {384000.0, true, true},
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        for (const auto& [lower, merges] : {std::pair{40, c.lowPairMerges}, std::pair{55, c.highPairMerges}})
        {
            SCOPED_TRACE (lower);
            const auto samples = render (
                {{(double)lower, 0.0, 3.0, 0.3f, 1}, {lower + 1.0, 0.0, 3.0, 0.15f, 1}}, c.sampleRate, 3.0);
            const auto key = detectMono (samples, c.sampleRate);
            EXPECT_EQ (key.singleNote, merges);
            if (merges)
            {
                EXPECT_EQ (key.noteNumber, lower);
            }
            else
            {
                EXPECT_GT (key.chroma[(size_t)((lower + 1) % 12)], 0.2f);
            }
        }
    }
}

TEST (KeyDetection, ReadsNinetySecondsAndHalfATransformBeyond)
{
    // 90 s of silence, then a tone. With 16384 points and a hop of 4096 at 44.1 kHz the last
    // frame is centred on 3969024 (the last hop below 90 s + 2048) and reads up to 3977215;
    // a tone from 3973120 on fills the last quarter of that frame alone.
    constexpr double rate = 44100.0;
    constexpr int lastFrameCentre = 3969024;
    constexpr int lastSampleRead = lastFrameCentre + 8191;

    for (const auto& [start, heard] :
         {std::pair{lastFrameCentre, true}, std::pair{lastFrameCentre + 4096, true},
          std::pair{lastSampleRead + 1, false}})
    {
        SCOPED_TRACE (start);
        const auto tone = render ({{57, 0.0, 1.0, 0.3f, 6}}, rate, 1.0);
        auto samples = std::vector<float> ((size_t)start, 0.0f);
        samples.insert (samples.end(), tone.begin(), tone.end());

        const auto key = detectMono (samples, rate);
        EXPECT_EQ (key.tonic, heard ? 9 : -1);
    }
}

TEST (KeyDetection, HearsPeaksInsideTheBandAndAboveTheFloor)
{
    // Beside a loud A4, a single soft tone of another class: heard from 27 Hz to 4200 Hz and
    // from 0.0018 of the loudest bin on. Its share of the chroma shows whether it was heard.
    struct BandCase
    {
        int midi;
        float gain;
        bool heard;
    };
    constexpr std::array<BandCase, 6> cases{{
        {22, 0.3f, true},     // Bb0, 29.1 Hz
        {20, 0.3f, false},    // Ab0, 26.0 Hz
        {107, 0.3f, true},    // B7, 3951 Hz
        {109, 0.3f, false},   // C#8, 4435 Hz, still below the highest bin searched
        {76, 0.0012f, true},  // E5 at 0.004 of A4's level
        {76, 0.0003f, false}, // E5 at 0.001 of A4's level
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.midi);
        const auto key = detectMono (
            render ({{69, 0.0, 3.0, 0.3f, 1}, {(double)c.midi, 0.0, 3.0, c.gain, 1}}, 44100.0, 3.0), 44100.0);
        EXPECT_EQ (key.chroma[(size_t)(c.midi % 12)] > 0.0f, c.heard) << key.chroma[(size_t)(c.midi % 12)];
    }
}

TEST (KeyDetection, RefusesInputsItCannotAnalyse)
{
    const auto tone = render ({{69, 0.0, 2.0, 0.3f, 4}}, 44100.0, 2.0);
    const float* mono[] = {tone.data()};
    const float* withNull[] = {tone.data(), nullptr};
    const auto n = (int)tone.size();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Call
    {
        const float* const* channels;
        int numChannels;
        int numSamples;
        double sampleRate;
    };
    const std::array<Call, 14> calls{{
        {mono, 1, n, 0.0},
        {mono, 1, n, -44100.0},
        {mono, 1, n, std::numeric_limits<double>::quiet_NaN()},
        {mono, 1, n, inf},
        {mono, 1, n, 1.0},    // the band of interest lies above the Nyquist frequency
        {mono, 1, n, 1.0e12}, // the whole band falls into the lowest bins
        {mono, 1, n, 1.0e-300},
        {mono, 1, 0, 44100.0},
        {mono, 1, -1, 44100.0},
        {mono, 0, n, 44100.0},
        {mono, -2, n, 44100.0},
        {nullptr, 1, n, 44100.0},
        {withNull, 2, n, 44100.0},
        {mono, 1, 1, 44100.0}, // one sample: a flat spectrum without peaks
    }};

    for (const auto& call : calls)
    {
        SCOPED_TRACE (testing::Message()
                      << call.numChannels << " x " << call.numSamples << " @ " << call.sampleRate);
        expectNoKey (detectKey (call.channels, call.numChannels, call.numSamples, call.sampleRate));
    }
}

TEST (KeyDetection, ReadsNonFiniteSamplesAsSilence)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto huge = std::numeric_limits<float>::max();

    for (const auto bad : {nan, inf, -inf, huge})
    {
        SCOPED_TRACE (bad);
        expectNoKey (detectMono (std::vector<float> (44100 * 2, bad), 44100.0));

        // Scattered bad samples are dropouts in an otherwise clear recording.
        auto samples = render (cadence (64, true), 44100.0, cadenceSeconds);
        for (size_t i = 0; i < samples.size(); i += 997)
            samples[i] = bad == huge ? 0.0f : bad;
        const auto key = detectMono (samples, 44100.0);
        EXPECT_EQ (key.tonic, 4);
        EXPECT_TRUE (key.minor);
    }
}

TEST (KeyProfileCorrelation, IsPearsonAgainstTheRotatedProfile)
{
    // A chroma shaped like the major profile on F correlates perfectly with F major, also when
    // scaled and shifted, and perfectly negatively with its mirror image.
    std::array<float, 12> onF{};
    std::array<float, 12> scaled{};
    std::array<float, 12> mirrored{};
    for (int i = 0; i < 12; ++i)
    {
        onF[(size_t)i] = majorKeyProfile[(size_t)((i - 5 + 12) % 12)];
        scaled[(size_t)i] = 0.1f * onF[(size_t)i] + 3.0f;
        mirrored[(size_t)i] = -onF[(size_t)i];
    }

    EXPECT_NEAR (keyProfileCorrelation (onF.data(), majorKeyProfile.data(), 5), 1.0f, 1.0e-5f);
    EXPECT_NEAR (keyProfileCorrelation (scaled.data(), majorKeyProfile.data(), 5), 1.0f, 1.0e-5f);
    EXPECT_NEAR (keyProfileCorrelation (mirrored.data(), majorKeyProfile.data(), 5), -1.0f, 1.0e-5f);
    EXPECT_NEAR (keyProfileCorrelation (onF.data(), majorKeyProfile.data(), 5 + 12), 1.0f, 1.0e-5f);
    EXPECT_LT (keyProfileCorrelation (onF.data(), majorKeyProfile.data(), 0), 0.9f);

    // A profile correlates with itself on tonic 0.
    EXPECT_NEAR (keyProfileCorrelation (minorKeyProfile.data(), minorKeyProfile.data(), 0), 1.0f, 1.0e-5f);
}

TEST (KeyProfileCorrelation, GivesZeroForFlatOrBrokenInput)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 12> flat{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::array<float, 12> broken{nan, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    EXPECT_EQ (keyProfileCorrelation (flat.data(), majorKeyProfile.data(), 3), 0.0f);
    EXPECT_EQ (keyProfileCorrelation (majorKeyProfile.data(), flat.data(), 3), 0.0f);
    EXPECT_EQ (keyProfileCorrelation (broken.data(), majorKeyProfile.data(), 3), 0.0f);
}

TEST (KeyDetectionText, NamesPitchClassesWrapped)
{
    constexpr std::array<std::pair<int, const char*>, 16> cases{{
        {0, "C"},
        {1, "C#"},
        {2, "D"},
        {3, "Eb"},
        {4, "E"},
        {5, "F"},
        {6, "F#"},
        {7, "G"},
        {8, "Ab"},
        {9, "A"},
        {10, "Bb"},
        {11, "B"},
        {12, "C"},
        {-1, "B"},
        {-13, "B"},
        {std::numeric_limits<int>::min(), "E"}, // -2147483648 = -178956971 x 12 + 4
    }};

    for (const auto& [pitchClass, name] : cases)
        EXPECT_EQ (noteName (pitchClass), name) << pitchClass;
}

struct TextCase
{
    int tonic;
    bool minor;
    bool relativeClose;
    bool singleNote;
    int noteNumber;
    float cents;
    float offset;
    const char* text;
};

TEST (KeyDetectionText, ShowsKeysNotesAndTuning)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr std::array<TextCase, 20> cases{{
        {9, true, true, false, -1, 12.0f, 0.0f, "A MIN / C MAJ +12c"},
        {0, false, false, false, -1, -2.0f, 0.0f, "C MAJ"},
        {7, false, false, false, -1, -40.0f, 0.0f, "G MAJ -40c"}, // v = 6.6 rounds up to G
        {0, false, true, false, -1, 0.0f, 0.0f, "C MAJ / A MIN"},
        {0, false, false, false, -1, 0.0f, 2.0f, "D MAJ"},
        {11, false, false, false, -1, 0.0f, 1.0f, "C MAJ"},
        {0, false, false, false, -1, 40.0f, 0.2f, "C# MAJ -40c"},
        {0, false, false, false, -1, 50.0f, 0.0f, "C# MAJ -50c"}, // halves round away from zero
        {0, false, false, false, -1, -50.0f, 0.0f, "B MAJ +50c"},
        {0, false, false, false, -1, 3.0f, 0.0f, "C MAJ +3c"},
        {0, false, false, false, -1, -2.5f, 0.0f, "C MAJ -3c"},
        {0, false, false, false, -1, 2.4f, 0.0f, "C MAJ"},
        {-1, true, true, true, 60, 10.0f, 0.0f, "NO CLEAR KEY"},
        {0, false, false, true, 60, 0.0f, 0.0f, "NOTE C5"},
        {9, false, false, true, 69, 0.0f, 0.0f, "NOTE A5"},
        {0, false, false, true, 0, 0.0f, -1.0f, "NOTE B-1"},
        {9, false, false, true, 69, 0.0f, -21.0f, "NOTE C4"},
        {4, true, false, true, -1, 0.0f, 0.0f, "E MIN"},      // a single note without its note number
        {2, false, false, false, -1, nan, nan, "D MAJ"},      // broken tuning reads as none
        {0, false, false, false, -1, 0.0f, 1.0e30f, "E MAJ"}, // a million semitones: 1e6 mod 12 = 4
    }};

    for (const auto& c : cases)
    {
        KeyEstimate key;
        key.tonic = c.tonic;
        key.minor = c.minor;
        key.relativeClose = c.relativeClose;
        key.singleNote = c.singleNote;
        key.noteNumber = c.noteNumber;
        key.cents = c.cents;
        EXPECT_EQ (keyDisplayText (key, c.offset), c.text) << c.text;
    }
}

} // namespace
} // namespace tsr
