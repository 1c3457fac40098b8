/*
 * Estimates the key of a recording, or the single note it plays, and formats the result as text.
 * PeakCollector turns overlapping windowed frames into weighted spectral peaks; detectKey derives
 * the tuning from them, folds them into a twelve-class chroma, and either names one dominant note
 * or correlates the chroma with the rotated major and minor profiles. The tuning has to come
 * first, because both the chroma and the note's octave are rounded relative to it. Each failed
 * check returns early with tonic still at -1.
 */
#include "KeyDetection.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace tsr
{
namespace
{
constexpr float tiny = 1.0e-12f;

// The remainder of a negative int is negative in C++, so 12 is added before the second modulo: -1
// becomes 11.
int wrapPitchClass (int value) noexcept
{
    return ((value % 12) + 12) % 12;
}

/** One spectral peak of one frame. */
struct Peak
{
    double frequency;
    double pitch;       // fractional MIDI note
    double pitchWeight; // tonality x sqrt (magnitude) x a bell over pitch around 440 Hz
    double noteWeight;  // tonality x sqrt (magnitude), for picking the octave of a single note
};

/** Everything the frames leave behind for the key decision. */
struct FrameSummary
{
    std::vector<Peak> peaks;
    double tonalitySum = 0.0;
    int framesCounted = 0;
};

/** Reads the mono mix frame by frame through a periodic Hann window of the analysis size and
    collects the tonal peaks between 27 Hz and 4.2 kHz. */
class PeakCollector
{
public:
    PeakCollector (const float* const* channelsIn, int numChannelsIn, int numSamplesIn, double sampleRate)
        : channels (channelsIn), numChannels (numChannelsIn), numSamples (numSamplesIn)
    {
        // The order keeps the bin width near 3 Hz at 44.1/48, 88.2/96 and 176.4/192 kHz.
        const int order = sampleRate > 100000.0 ? 16 : (sampleRate > 50000.0 ? 15 : 14);
        size = 1 << order;
        hop = size / 4;
        binWidth = sampleRate / size;
        analysedLength = (int64_t)std::min ((double)numSamples, 90.0 * sampleRate);

        // Bounded before the conversion so that extreme rates cannot overflow an int.
        lowBin = (int)std::max (std::floor (std::min (25.0 / binWidth, (double)size)), 3.0);
        // The margin of 10 bins keeps findPeaks, which looks 8 bins ahead, inside the half
        // spectrum.
        highBin = (int)std::min (std::ceil (4500.0 / binWidth), (double)(size / 2 - 10));

        fft = std::make_unique<juce::dsp::FFT> (order);
        window.resize ((size_t)size);
        for (int i = 0; i < size; ++i)
            window[(size_t)i] = (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));
        // JUCE's frequency-only transform works in place and needs room for twice the FFT size.
        buffer.resize ((size_t)size * 2);
    }

    /** False when the band is too narrow to hold a single peak (absurd sample rates). */
    bool canFindPeaks() const noexcept { return highBin - lowBin >= 2; }

    FrameSummary run()
    {
        FrameSummary summary;
        // Frames are centred on position, so the first starts half a window before the audio,
        // where monoAt gives zeros. Running hop / 2 past the end leaves no analysed sample further
        // than half a hop from a frame centre, and even a one-sample input gets a frame.
        for (int64_t position = 0; position < hop / 2 + analysedLength; position += hop)
            analyseFrame (position, summary);
        return summary;
    }

private:
    float monoAt (int64_t t) const noexcept
    {
        if (t < 0 || t >= numSamples)
            return 0.0f;

        float sum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            sum += channels[c][t];
        const auto x = sum / (float)numChannels;
        return std::isfinite (x) ? x : 0.0f;
    }

    // The neighbourhood of a low peak can reach below bin 0: with lowBin at 3 the first candidate
    // is bin 4, and 8 bins down is -4.
    float magnitude (int bin) const noexcept { return buffer[(size_t)std::max (bin, 0)]; }

    void analyseFrame (int64_t position, FrameSummary& summary)
    {
        double energy = 0.0;
        const auto start = position - size / 2;
        for (int i = 0; i < size; ++i)
        {
            const auto x = monoAt (start + i);
            energy += (double)x * x;
            buffer[(size_t)i] = x * window[(size_t)i];
        }
        // Skips frames whose mean square is under 1e-7, about -70 dB re full scale. They are not
        // counted either, so silence does not pull down the average tonality.
        if (energy < size * 1.0e-7)
            return;

        std::fill (buffer.begin() + size, buffer.end(), 0.0f);
        fft->performFrequencyOnlyForwardTransform (buffer.data(), true);

        // Samples near the float limit overflow the transform; such a frame tells nothing.
        for (int k = 0; k <= size / 2; ++k)
            if (!std::isfinite (buffer[(size_t)k]))
                return;

        const auto tonality = frameTonality();
        ++summary.framesCounted;
        summary.tonalitySum += tonality;

        framePeaks.clear();
        findPeaks (tonality);
        suppressOddHarmonics();
        summary.peaks.insert (summary.peaks.end(), framePeaks.begin(), framePeaks.end());
    }

    /** 1 for a few clean partials, down to 0.05 for noise, from the spectral flatness. */
    float frameTonality() const noexcept
    {
        double logSum = 0.0;
        double sum = 0.0;
        for (int k = lowBin; k <= highBin; ++k)
        {
            const double value = magnitude (k) + tiny;
            logSum += std::log (value);
            sum += value;
        }
        const auto count = (double)(highBin - lowBin + 1);
        // Geometric over arithmetic mean: near 0 when a few bins dominate, near 1 when all are
        // alike. A flatness of 0.05 or less maps to 1, 0.25 to 0.5, and 0.43 or more to the floor
        // of 0.05.
        const auto flatness = std::exp (logSum / count) / (sum / count);
        return juce::jlimit (0.05f, 1.0f, (float)((0.45 - flatness) * 2.5));
    }

    void findPeaks (float tonality)
    {
        float largest = 0.0f;
        for (int k = lowBin; k <= highBin; ++k)
            largest = std::max (largest, magnitude (k));
        // About 55 dB below the strongest bin of the band.
        const auto threshold = 0.0018f * largest;

        for (int k = lowBin + 1; k <= highBin - 1; ++k)
        {
            const auto v = magnitude (k);
            // Strict towards the left but not the right, so two equal neighbouring bins give one
            // peak, the left one, instead of two or none.
            if (v < threshold || !(v > magnitude (k - 1)) || v < magnitude (k + 1) ||
                !(v > magnitude (k - 2)) || v < magnitude (k + 2))
                continue;

            // The background is the mean of the 12 bins at distances 3 to 8. The nearest two on
            // each side are left out because a Hann window spreads a steady partial over them.
            float surround = 0.0f;
            for (int d = 3; d <= 8; ++d)
                surround += magnitude (k - d) + magnitude (k + d);
            if (v < 2.5f * surround / 12.0f)
                continue;

            addRefinedPeak (k, tonality);
        }
    }

    /** Parabola through the log magnitudes of the peak bin and its neighbours. */
    void addRefinedPeak (int k, float tonality)
    {
        const double logA = std::log (magnitude (k - 1) + tiny);
        const double logB = std::log (magnitude (k) + tiny);
        const double logC = std::log (magnitude (k + 1) + tiny);
        const double curvature = logA + logC - 2.0 * logB;
        // Offset of the vertex from bin k, at most half a bin. Logs of -1, 0 and -0.5 give a
        // curvature of -1.5 and a delta of 0.17, towards the louder right neighbour. Without a
        // downward curve the bin centre is used.
        const double delta =
            curvature < 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (logA - logC) / curvature) : 0.0;
        const double peakMagnitude = std::exp (logB - 0.25 * delta * (logA - logC));
        const double frequency = (k + delta) * binWidth;
        if (frequency < 27.0 || frequency > 4200.0)
            return;

        const double octaves = std::log2 (frequency / 440.0);
        // The bell favours the middle register for the key: two octaves from 440 Hz it leaves
        // about 46 percent. The octave search uses the weight without it, so that low or high
        // notes are not disadvantaged.
        const double noteWeight = tonality * std::sqrt (peakMagnitude);
        framePeaks.push_back ({frequency, 12.0 * octaves + 69.0,
                               noteWeight * std::exp (-0.1953125 * octaves * octaves), noteWeight});
    }

    /** Third, fifth and sixth harmonics land on other pitch classes than their fundamental;
        damp them where the lower partial is clearly present. Octaves fold onto the same class. */
    void suppressOddHarmonics() noexcept
    {
        // Peaks were found in rising bin order, so every candidate fundamental lies before its
        // harmonics.
        for (size_t j = 1; j < framePeaks.size(); ++j)
        {
            auto& upper = framePeaks[j];
            for (size_t i = 0; i < j; ++i)
            {
                const auto ratio = upper.frequency / framePeaks[i].frequency;
                const bool harmonic =
                    std::any_of (harmonics.begin(), harmonics.end(),
                                 [ratio] (double h) { return std::abs (ratio - h) < 0.02 * h; });
                // The lower partial must outweigh 60 percent of the upper one: 0.7 against 1.0
                // damps the upper to 0.35. The break limits this to once per peak, and noteWeight
                // stays as it was.
                if (harmonic && 0.6 * upper.pitchWeight < framePeaks[i].pitchWeight)
                {
                    upper.pitchWeight *= 0.35;
                    break;
                }
            }
        }
    }

    static constexpr std::array<double, 3> harmonics{3.0, 5.0, 6.0};

    const float* const* channels;
    int numChannels;
    int numSamples;
    int size = 0;
    int hop = 0;
    double binWidth = 0.0;
    int64_t analysedLength = 0;
    int lowBin = 0;
    int highBin = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> buffer;
    std::vector<Peak> framePeaks;
};

/** The single note's octave: the lowest note of the pitch class that carries real energy. */
int singleNoteNumber (const std::vector<Peak>& peaks, double offset, int pitchClass)
{
    // The map iterates in rising note order, so the first note to reach 30 percent of the largest
    // total is the lowest. With totals of 2, 10 and 4 on notes 57, 69 and 81 the limit is 3 and
    // the answer is 69.
    std::map<int, double> totals;
    for (const auto& peak : peaks)
    {
        const auto note = (int)std::round (peak.pitch - offset);
        if (wrapPitchClass (note) == pitchClass)
            totals[note] += peak.noteWeight;
    }

    double largest = 0.0;
    for (const auto& [note, total] : totals)
        largest = std::max (largest, total);
    for (const auto& [note, total] : totals)
        if (total >= 0.3 * largest)
            return note;
    return -1;
}

/** Best and runner-up over the 24 keys; an equal later score does not replace the best. */
void searchKey (KeyEstimate& key, float& best, float& second)
{
    // Below the lowest possible correlation of -1, so the first key tried is always taken.
    best = -2.0f;
    second = -2.0f;
    for (int q = 0; q < 12; ++q)
    {
        for (const bool minor : {false, true})
        {
            const auto score = keyProfileCorrelation (key.chroma.data(),
                                                      (minor ? minorKeyProfile : majorKeyProfile).data(), q);
            if (score > best)
            {
                second = best;
                best = score;
                key.tonic = q;
                key.minor = minor;
            }
            else if (score > second)
            {
                second = score;
            }
        }
    }
}
} // namespace

KeyEstimate detectKey (const float* const* channels, int numChannels, int numSamples, double sampleRate)
{
    KeyEstimate key;
    // The sample rate test is negated so that NaN fails it too.
    if (numSamples < 1 || numChannels < 1 || !(sampleRate > 0.0) || !std::isfinite (sampleRate) ||
        channels == nullptr ||
        std::find (channels, channels + numChannels, nullptr) != channels + numChannels)
        return key;

    PeakCollector collector (channels, numChannels, numSamples, sampleRate);
    if (!collector.canFindPeaks())
        return key;

    const auto frames = collector.run();

    double sinSum = 0.0;
    double cosSum = 0.0;
    double weightSum = 0.0;
    for (const auto& peak : frames.peaks)
    {
        // Each deviation becomes an angle, one turn per semitone. Deviations of +0.49 and -0.49
        // therefore average to half a semitone, where a plain mean would give 0.
        const auto r = peak.pitch - std::round (peak.pitch);
        sinSum += peak.pitchWeight * std::sin (juce::MathConstants<double>::twoPi * r);
        cosSum += peak.pitchWeight * std::cos (juce::MathConstants<double>::twoPi * r);
        weightSum += peak.pitchWeight;
    }
    // Too little evidence: the estimate goes back in its no-key state.
    if (frames.peaks.size() < 6 || weightSum < 1.0e-6)
        return key;

    // The recording's tuning is the weighted circular mean of the partials' deviations.
    const auto theta = std::atan2 (sinSum, cosSum);
    // Half a turn is 50 cents; a quarter turn gives 25 cents here and an offset of 0.25 semitones
    // below.
    key.cents = (float)(theta * 100.0 / juce::MathConstants<double>::twoPi);
    const auto offset = theta / juce::MathConstants<double>::twoPi;

    std::array<double, 12> chroma{};
    for (const auto& peak : frames.peaks)
    {
        const auto x = peak.pitch - offset;
        const auto nearest = std::round (x);
        // A partial on its corrected pitch counts in full, one a quarter semitone off counts half,
        // and one midway between two classes adds nothing.
        const auto c = std::cos (juce::MathConstants<double>::pi * (x - nearest));
        chroma[(size_t)wrapPitchClass ((int)nearest)] += peak.pitchWeight * c * c;
    }
    double chromaSum = 0.0;
    for (const auto value : chroma)
        chromaSum += value;
    if (!(chromaSum > 0.0))
        return key;
    for (size_t i = 0; i < 12; ++i)
        key.chroma[i] = (float)(chroma[i] / chromaSum);

    std::array<int, 12> ranked{};
    std::iota (ranked.begin(), ranked.end(), 0);
    // Stable, so equal classes keep their order from C upwards and the result is repeatable.
    std::stable_sort (ranked.begin(), ranked.end(),
                      [&key] (int a, int b) { return key.chroma[(size_t)a] > key.chroma[(size_t)b]; });
    const auto first = key.chroma[(size_t)ranked[0]];
    const auto runnerUp = key.chroma[(size_t)ranked[1]];

    // One class must hold over 40 percent of the chroma and clearly beat the next. Shares of 0.5
    // and 0.2 pass, as 2.2 x 0.2 is 0.44, and give a confidence of 0.5.
    if (first > 0.4f && first > 2.2f * runnerUp)
    {
        key.singleNote = true;
        key.tonic = ranked[0];
        key.noteNumber = singleNoteNumber (frames.peaks, offset, ranked[0]);
        key.confidence = juce::jlimit (0.0f, 1.0f, (first - 0.3f) * 2.5f);
        return key;
    }

    float best = 0.0f;
    float second = 0.0f;
    searchKey (key, best, second);

    // A relative major lies 3 semitones above its minor, a relative minor 9 above its major: A
    // minor (9) gives 0, C, and C major gives 9, A.
    const auto relativeTonic = key.minor ? (key.tonic + 3) % 12 : (key.tonic + 9) % 12;
    const auto& relativeProfile = key.minor ? majorKeyProfile : minorKeyProfile;
    key.relativeClose =
        best - keyProfileCorrelation (key.chroma.data(), relativeProfile.data(), relativeTonic) < 0.04f;

    // Fit rises from 0 at a correlation of 0.45 to 1 at 0.85, margin is full at a lead of 0.08,
    // and tonal is full at an average tonality of 0.45.
    const auto fit = juce::jlimit (0.0f, 1.0f, (best - 0.45f) * 2.5f);
    const auto margin = juce::jlimit (0.0f, 1.0f, (best - second) * 12.5f);
    const auto tonal = juce::jlimit (
        0.0f, 1.0f, (float)(frames.tonalitySum / std::max (frames.framesCounted, 1)) * 2.2222223f);
    // The weights add up to 1. With fit 0.8 and margin 0.5 the result is 0.695 for fully tonal
    // material but only 0.278 when tonal is 0.
    key.confidence = 0.26f * fit + 0.39f * fit * tonal + 0.14f * margin + 0.21f * margin * tonal;

    // Only the tonic is withdrawn. The other fields keep their values, so the tonic is what tells
    // whether there is a key.
    if (key.confidence < 0.18f)
        key.tonic = -1;
    return key;
}

float keyProfileCorrelation (const float chroma[12], const float profile[12], int tonic)
{
    const auto rotation = wrapPitchClass (tonic);
    float chromaMean = 0.0f;
    float profileMean = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        chromaMean += chroma[i];
        profileMean += profile[i];
    }
    chromaMean *= 1.0f / 12.0f;
    profileMean *= 1.0f / 12.0f;

    float chromaSpread = 0.0f;
    float profileSpread = 0.0f;
    float cross = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        const auto c = chroma[i] - chromaMean;
        // Class i reads the profile at its distance above the tonic: for tonic 9, class 9 reads
        // entry 0 and class 0 reads entry 3. Adding 12 keeps the index from going negative.
        const auto p = profile[(i - rotation + 12) % 12] - profileMean;
        chromaSpread += c * c;
        profileSpread += p * p;
        cross += c * p;
    }

    // Written as negations so that NaN spreads count as flat.
    if (!(chromaSpread > 1.0e-12f) || !(profileSpread > 0.0f))
        return 0.0f;
    // Subtracting the means and dividing by the spreads makes the result independent of the scale
    // of either input.
    return cross / std::sqrt (chromaSpread * profileSpread);
}

juce::String noteName (int pitchClass)
{
    static constexpr std::array<const char*, 12> names{"C",  "C#", "D",  "Eb", "E",  "F",
                                                       "F#", "G",  "Ab", "A",  "Bb", "B"};
    return names[(size_t)wrapPitchClass (pitchClass)];
}

juce::String keyDisplayText (const KeyEstimate& key, float semitoneOffset)
{
    if (key.tonic < 0)
        return "NO CLEAR KEY";

    const bool showNote = key.singleNote && key.noteNumber >= 0;
    const auto finiteOrZero = [] (float value) { return std::isfinite (value) ? (double)value : 0.0; };

    // Kept within a million semitones so that the note fits an int whatever the caller adds up.
    const auto v = juce::jlimit (-1.0e6, 1.0e6,
                                 finiteOrZero (key.cents) * 0.01 + (showNote ? key.noteNumber : key.tonic) +
                                     finiteOrZero (semitoneOffset));
    // The name follows the nearest semitone and the cents are what is left over. A minor (9) at
    // +12 cents, raised by 2.5 semitones, is 11.62: it shows as C MIN with -38c.
    const auto nearest = std::round (v);
    const auto note = (int)nearest;
    const auto cents = (int)std::round ((v - nearest) * 100.0);

    juce::String text;
    if (showNote)
    {
        // Note 60 reads as C5 in this numbering. The floor keeps negative notes in the right
        // octave: -1 is B-1.
        text << "NOTE " << noteName (note) << (int)std::floor (nearest / 12.0);
    }
    else
    {
        text << noteName (note) << (key.minor ? " MIN" : " MAJ");
        if (key.relativeClose)
            text << " / " << (key.minor ? noteName (note + 3) + " MAJ" : noteName (note + 9) + " MIN");
    }

    // Deviations under 3 cents are not shown. The plus is written by hand, while a negative number
    // brings its own sign.
    if (cents >= 3)
        text << " +" << cents << "c";
    else if (cents <= -3)
        text << " " << cents << "c";
    return text;
}

} // namespace tsr
